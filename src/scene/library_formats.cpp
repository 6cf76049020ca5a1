// Format detection for the mesh library's formats: which format the first bytes name, and
// whether the counts and lengths its header announces fit the file.
#include <string_view>

#include "scene/library_files.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at text[*pos] after blanks, comments ('#' to the line's end) and line
// ends; false when none stands there.
bool NextCount(std::string_view text, size_t* pos, uint64_t* value)
{
    size_t i = *pos;
    while (i < text.size()) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
            ++i;
        } else {
            break;
        }
    }
    if (i >= text.size() || !IsDigit(text[i])) return false;
    // A count too long for 64 bits stays at the largest value, which no file's size holds.
    uint64_t v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        v = v > (UINT64_MAX - 9) / 10 ? UINT64_MAX : v * 10 + uint64_t(text[i] - '0');
    *value = v;
    *pos = i;
    return true;
}

// A PLY header is a run of lines, each a keyword and its words, up to the line "end_header".
// The library's header parser never stops on a line it does not know or on a header that does
// not end, so anything else is refused here. *headerEnd is where the elements begin.
bool PlyHeaderIsWellFormed(std::string_view text, size_t* headerEnd)
{
    static const std::string_view KEYWORDS[] = {"ply", "format", "comment", "obj_info", "element", "property"};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos) return false;
        std::string_view line = text.substr(pos, lineEnd - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line == "end_header") {
            *headerEnd = lineEnd + 1;
            return true;
        }
        bool known = false;
        for (std::string_view keyword : KEYWORDS)
            known |= line.substr(0, keyword.size()) == keyword &&
                (line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
        if (!known) return false;
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
        pos = lineEnd + 1;
    }
    return false;
}

}  // namespace

bool LibraryHeaderFits(const uint8_t* image, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(image), size);
    // The library knows the magic word in any case.
    const bool ply = size >= 3 && (text[0] | 0x20) == 'p' && (text[1] | 0x20) == 'l' && (text[2] | 0x20) == 'y';
    if (ply) {
        size_t headerEnd = 0;
        if (!PlyHeaderIsWellFormed(text, &headerEnd)) return false;
        const std::string_view header = text.substr(0, headerEnd);
        uint64_t total = 0;
        for (size_t at = header.find("\nelement"); at != std::string_view::npos;
             at = header.find("\nelement", at + 8)) {
            size_t pos = at + 8;
            while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
            while (pos < header.size() && header[pos] != ' ' && header[pos] != '\t' && header[pos] != '\n') ++pos;
            uint64_t count = 0;
            if (NextCount(header, &pos, &count)) {
                if (!CountFits(count, size) || !CountFits(total + count, size)) return false;
                total += count;
            }
        }
        return true;
    }
    // A binary glTF states its whole length and each chunk's; the library takes them as given.
    if (text.substr(0, 4) == "glTF") {
        auto word = [image](size_t at) {
            return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
                uint32_t(image[at + 3]) << 24;
        };
        if (size < 12 || word(8) != size) return false;
        for (size_t at = 12; at < size;) {
            if (size - at < 8 || word(at) > size - at - 8) return false;
            at += 8 + size_t(word(at));
        }
        return true;
    }
    // OFF and its variants (COFF, NOFF, 4OFF, ...): a keyword, then the vertex, face and edge counts.
    const size_t keyword = text.substr(0, 16).find("OFF");
    if (keyword == std::string_view::npos) return true;
    size_t pos = keyword + 3;
    uint64_t vertices = 0, faces = 0;
    if (!NextCount(text, &pos, &vertices) || !NextCount(text, &pos, &faces)) return true;
    return CountFits(vertices, size) && CountFits(faces, size) && CountFits(vertices + faces, size);
}


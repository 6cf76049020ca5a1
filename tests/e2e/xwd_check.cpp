// Checks window screenshots (X window dumps) of the end-to-end window test.
//
//   xwd_check ready SHOT.xwd           the first frame is on screen (title of mode 18, panel)
//   xwd_check first SHOT.xwd           ... and its view shows the drawn object
//   xwd_check start FIRST.xwd SECOND.xwd
//                                      the start-up picture and the one after Space (mode 19)
//   xwd_check nodes SHOT.xwd OUT.png   mode 14: white nodes in the view; saved as PNG
//   xwd_check png SHOT.xwd OUT.png     no check: the shot saved as PNG (for the README picture)
//   xwd_check same A.xwd B.xwd         the two views are the same picture
//   xwd_check differ A.xwd B.xwd       the two views are not
//   xwd_check stats SHOT.xwd F V       the statistics panel shows F faces and V vertices
//
// Exit code 0 when every check holds; otherwise the failed checks go to standard error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "render/render.h"

namespace {

// The program starts in the glass mode with texture; Space steps to the next mode.
constexpr int START_MODE = 18;
constexpr int NODES_MODE = MODE_NODES;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Rect {
    int x, y, width, height;
};

// The window layout follows from the client size: width = screen width, height = screen
// height + 30 (the strip above the view).
struct Layout {
    Rect title;  // 36 characters of 8x16 at (10, 10)
    Rect view;  // W x H at (0, 30)
    Rect panel;  // 400 x 250 at the top right
};

Layout LayoutOf(const Picture& picture)
{
    const int screenWidth = picture.width, screenHeight = picture.height - 30;
    const int viewWidth = (screenWidth - 400) / 4 * 4;
    return Layout{{10, 10, 36 * 8, 16}, {0, 30, viewWidth, screenHeight - 100}, {screenWidth - 400, 0, 400, 250}};
}

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// One colour channel of a true-colour pixel, scaled to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint32_t maximum = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / maximum;
}

bool ReadXwd(const char* path, Picture* picture, std::string* error)
{
    std::vector<uint8_t> file;
    if (!PlatformReadFile(path, &file)) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    if (file.size() < 100) {
        *error = "not a window dump: too short";
        return false;
    }
    uint32_t field[25];
    for (int i = 0; i < 25; ++i) field[i] = BigEndian32(&file[4 * i]);
    const uint32_t headerSize = field[0], version = field[1], format = field[2];
    const uint32_t width = field[4], height = field[5], byteOrder = field[7], bitsPerPixel = field[11];
    const uint32_t bytesPerLine = field[12], visualClass = field[13], colourCount = field[19];
    const uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16];
    // 2 = ZPixmap; 4 and 5 = TrueColor and DirectColor.
    if (version != 7 || format != 2 || (visualClass != 4 && visualClass != 5) ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 16384 || height > 16384) {
        *error = "unsupported window dump";
        return false;
    }
    const uint64_t bytesPerPixel = bitsPerPixel / 8;
    const uint64_t dataStart = uint64_t{headerSize} + uint64_t{colourCount} * 12;  // 12-byte colour entries
    if (bytesPerLine < width * bytesPerPixel || dataStart + uint64_t{bytesPerLine} * height > file.size()) {
        *error = "window dump truncated";
        return false;
    }
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    picture->pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = file.data() + dataStart + uint64_t{y} * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (uint64_t b = 0; b < bytesPerPixel; ++b) {
                const uint64_t shift = byteOrder == 0 ? 8 * b : 8 * (bytesPerPixel - 1 - b);  // 0 = LSB first
                pixel |= uint32_t{p[b]} << shift;
            }
            picture->pixels[static_cast<size_t>(y) * width + x] =
                Channel(pixel, redMask) << 16 | Channel(pixel, greenMask) << 8 | Channel(pixel, blueMask);
        }
    }
    return true;
}

// Pixels of the rectangle that have the colour.
int Count(const Picture& picture, const Rect& rect, uint32_t colour)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) count += picture.At(x, y) == colour;
    }
    return count;
}

struct Checks {
    int failures = 0;
    void Expect(bool holds, const std::string& what)
    {
        if (holds) return;
        ++failures;
        std::fprintf(stderr, "xwd_check: %s\n", what.c_str());
    }
};

bool Fits(const Picture& picture, const Layout& layout)
{
    return layout.view.width > 0 && layout.view.height > 0 && layout.panel.x >= layout.title.x + layout.title.width &&
        layout.view.y + layout.view.height <= picture.height;
}

// The title box must show the mode's title, black on white, pixel for pixel.
void CheckTitle(const Picture& picture, const Layout& layout, int mode, Checks* checks)
{
    const Rect& box = layout.title;
    std::vector<uint32_t> expected(static_cast<size_t>(box.width) * box.height, 0x00FFFFFF);
    DrawTextInk(expected.data(), box.width, box.height, 0, 0, ModeTitle(mode), MODE_TITLE_LENGTH, 0x00000000);
    int wrong = 0;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) wrong += picture.At(box.x + x, box.y + y) != expected[y * box.width + x];
    }
    checks->Expect(wrong == 0,
                   "the title box does not show \"" + std::string(ModeTitle(mode)) + "\" (" + std::to_string(wrong) +
                       " pixels differ)");
}

void CheckPanel(const Picture& picture, const Layout& layout, Checks* checks)
{
    // 35 button frames of about 60 x 14 pixels each.
    const int green = Count(picture, layout.panel, 0x0000FF00);
    checks->Expect(green >= 2000,
                   "the control panel's green button frames are missing (" + std::to_string(green) + " green pixels)");
}

// The glass and transparency pictures of the sample: a good part of the view lit, in many colours.
void CheckViewDrawn(const Picture& picture, const Layout& layout, Checks* checks, const char* which)
{
    const int area = layout.view.width * layout.view.height;
    const int lit = area - Count(picture, layout.view, 0x00000000);
    std::vector<uint32_t> colours;
    for (int y = layout.view.y; y < layout.view.y + layout.view.height && colours.size() < 50; ++y) {
        for (int x = layout.view.x; x < layout.view.x + layout.view.width && colours.size() < 50; ++x) {
            const uint32_t p = picture.At(x, y);
            bool seen = false;
            for (uint32_t c : colours) seen = seen || c == p;
            if (!seen) colours.push_back(p);
        }
    }
    checks->Expect(lit >= area / 100 && colours.size() >= 50,
                   std::string("the view of the ") + which + " shot shows no drawn object (" + std::to_string(lit) +
                       " pixels not black)");
}

// Reads a dump, saying on standard error why it cannot.
bool Load(const char* path, Picture* picture)
{
    std::string error;
    if (ReadXwd(path, picture, &error)) return true;
    std::fprintf(stderr, "xwd_check: %s\n", error.c_str());
    return false;
}

// The layout of the picture; false when the window cannot hold it or a check has failed already.
bool LaidOut(const Picture& picture, Layout* layout, Checks* checks)
{
    *layout = LayoutOf(picture);
    checks->Expect(Fits(picture, *layout), "the window is too small for the layout");
    return checks->failures == 0;
}

int SavePng(const Picture& picture, const char* pngPath)
{
    if (PlatformWritePng(pngPath, picture.pixels.data(), picture.width, picture.height)) return 0;
    std::fprintf(stderr, "xwd_check: cannot write %s\n", pngPath);
    return 2;
}

// The start-up picture; with the view as well once the first frame is surely complete.
int CheckFirst(const char* path, bool withView)
{
    Picture picture;
    if (!Load(path, &picture)) return 2;
    Layout layout;
    Checks checks;
    if (!LaidOut(picture, &layout, &checks)) return 1;
    CheckTitle(picture, layout, START_MODE, &checks);
    CheckPanel(picture, layout, &checks);
    if (withView) CheckViewDrawn(picture, layout, &checks, "first");
    return checks.failures == 0 ? 0 : 1;
}

int CheckStart(const char* firstPath, const char* secondPath)
{
    Picture first, second;
    if (!Load(firstPath, &first) || !Load(secondPath, &second)) return 2;
    Layout layout;
    Checks checks;
    checks.Expect(first.width == second.width && first.height == second.height, "the window changed its size");
    if (!LaidOut(first, &layout, &checks)) return 1;
    CheckTitle(first, layout, START_MODE, &checks);
    CheckTitle(second, layout, START_MODE + 1, &checks);
    CheckPanel(first, layout, &checks);
    CheckPanel(second, layout, &checks);
    CheckViewDrawn(first, layout, &checks, "first");
    CheckViewDrawn(second, layout, &checks, "second");
    int changed = 0;
    for (int y = layout.title.y; y < layout.title.y + layout.title.height; ++y) {
        for (int x = layout.title.x; x < layout.title.x + layout.title.width; ++x)
            changed += first.At(x, y) != second.At(x, y);
    }
    checks.Expect(changed > 0, "the mode title did not change");
    return checks.failures == 0 ? 0 : 1;
}

int CheckNodes(const char* path, const char* pngPath)
{
    Picture picture;
    if (!Load(path, &picture)) return 2;
    Layout layout;
    Checks checks;
    if (!LaidOut(picture, &layout, &checks)) return 1;
    CheckTitle(picture, layout, NODES_MODE, &checks);
    CheckPanel(picture, layout, &checks);
    // The nodes are single white points on black: many of them, but far from filling the view.
    const int area = layout.view.width * layout.view.height;
    const int white = Count(picture, layout.view, 0x00FFFFFF);
    const int black = Count(picture, layout.view, 0x00000000);
    checks.Expect(white >= 50 && white < area / 10,
                  "the view does not show white nodes (" + std::to_string(white) + " white pixels)");
    checks.Expect(white + black == area, "the view holds colours other than white nodes on black");
    if (checks.failures != 0) return 1;
    return SavePng(picture, pngPath);
}

// Whether the views of the two shots are the same picture, pixel for pixel.
int CheckViews(const char* firstPath, const char* secondPath, bool same)
{
    Picture first, second;
    if (!Load(firstPath, &first) || !Load(secondPath, &second)) return 2;
    Layout layout;
    Checks checks;
    checks.Expect(first.width == second.width && first.height == second.height, "the window changed its size");
    if (!LaidOut(first, &layout, &checks)) return 1;
    const Rect& view = layout.view;
    int differing = 0;
    for (int y = view.y; y < view.y + view.height; ++y) {
        for (int x = view.x; x < view.x + view.width; ++x) differing += first.At(x, y) != second.At(x, y);
    }
    checks.Expect(same ? differing == 0 : differing > 0,
                  same ? std::to_string(differing) + " pixels of the views differ" : "the views are the same");
    return checks.failures == 0 ? 0 : 1;
}

// The face and vertex lines of the statistics panel under the control panel.
int CheckStats(const char* path, const char* faces, const char* vertices)
{
    Picture picture;
    if (!Load(path, &picture)) return 2;
    Layout layout;
    Checks checks;
    if (!LaidOut(picture, &layout, &checks)) return 1;
    std::vector<uint32_t> expected(400 * 110, 0);
    const char* lines[] = {"Faces:", faces, "Vertices:", vertices};
    for (int i = 0; i < 4; ++i) DrawText(expected.data(), 400, 110, 5, 2 + 17 * (i + 2), lines[i]);
    int wrong = 0;
    for (int y = 2 + 17 * 2; y < 110; ++y) {
        for (int x = 0; x < 400; ++x) wrong += picture.At(layout.view.width + x, 250 + y) != expected[y * 400 + x];
    }
    checks.Expect(wrong == 0,
                  std::string("the statistics do not show ") + faces + " faces and " + vertices + " vertices (" +
                      std::to_string(wrong) + " pixels differ)");
    return checks.failures == 0 ? 0 : 1;
}

int SaveAsPng(const char* path, const char* pngPath)
{
    Picture picture;
    if (!Load(path, &picture)) return 2;
    return SavePng(picture, pngPath);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "ready") == 0) return CheckFirst(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "first") == 0) return CheckFirst(argv[2], true);
    if (argc == 4 && std::strcmp(argv[1], "start") == 0) return CheckStart(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "nodes") == 0) return CheckNodes(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "png") == 0) return SaveAsPng(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return CheckViews(argv[2], argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "differ") == 0) return CheckViews(argv[2], argv[3], false);
    if (argc == 5 && std::strcmp(argv[1], "stats") == 0) return CheckStats(argv[2], argv[3], argv[4]);
    std::fprintf(
        stderr,
        "usage: xwd_check ready SHOT | first SHOT | start FIRST SECOND | nodes SHOT OUT.png | png SHOT OUT.png |\n"
        "                 same A B | differ A B | stats SHOT FACES VERTICES\n");
    return 2;
}

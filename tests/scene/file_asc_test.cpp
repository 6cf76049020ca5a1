// The .asc scanner on hand-made and real files, and the text of the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "direct_asc_scan.h"
#include "platform/platform.h"
#include "read_objects.h"
#include "scene/scene.h"

namespace {

// Builds or loads .asc text, runs it through CountAsc and ParseAsc by way of ReadWith, and checks
// the counts, coordinates and indices in the returned Parsed. The small builders Object,
// VertexLines and FaceLine produce a valid listing in which a test can change one line at a time.
// Refusals are checked on CountAsc alone, so the counting step itself has to reject bad text. The
// scanner in direct_asc serves as the reference: both must agree on whole, one-line and randomly
// damaged texts. The writer is compared byte for byte first, and then its output goes back through
// the same Read.
Parsed Read(const std::string& text)
{
    return ReadWith(CountAsc, ParseAsc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string ReadFixture(const std::string& name)
{
    const std::vector<uint8_t> bytes = FixtureBytes(name);
    // The iterator pair keeps the file's full length, so a zero byte in a fixture would not end
    // the text early.
    return std::string(bytes.begin(), bytes.end());
}

// One object with the given vertex and face lines under the usual headings.
std::string Object(const std::string& header, const std::vector<std::string>& vertexLines,
                   const std::vector<std::string>& faceLines)
{
    // The header goes in as given, so a caller can append page lines to it. The line vectors are
    // just as free: a test may slip in a page line, a material or a broken entry, and nothing here
    // checks that the header's counts match them.
    std::string text = "Named object: \"Object01\"\r\n" + header + "\r\nVertex list:\r\n";
    for (const std::string& line : vertexLines) text += line + "\r\n";
    text += "Face list:\r\n";
    for (const std::string& line : faceLines) text += line + "\r\n";
    return text;
}

std::vector<std::string> VertexLines(int count)
{
    std::vector<std::string> lines;
    // X equals the vertex number, which lets a test tell from a coordinate alone which entry
    // landed in a slot: vertices[7].x must be 7.
    for (int i = 0; i < count; ++i)
        lines.push_back("Vertex " + std::to_string(i) + ":  X: " + std::to_string(i) + "     Y: 1.5     Z: -2");
    return lines;
}

std::string FaceLine(int j, int a, int b, int c)
{
    // The indices are written unchecked and count from 0 within their own object. Out-of-range
    // values are allowed on purpose, since the refusal cases need them.
    return "Face " + std::to_string(j) + ":    A:" + std::to_string(a) + " B:" + std::to_string(b) +
        " C:" + std::to_string(c) + " AB:1 BC:1 CA:1";
}

TEST(ReadAsc, HeaderCountsAndEntries)
{
    std::vector<std::string> faces;
    // The modulo keeps each index below the 8 vertices of the header. For j = 11 it gives 11 % 8 =
    // 3, 12 % 8 = 4 and 14 % 8 = 6, the values expected of the last face below.
    for (int j = 0; j < 12; ++j) faces.push_back(FaceLine(j, j % 8, (j + 1) % 8, (j + 3) % 8));
    const Parsed p = Read("Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n\r\n" +
                          Object("Tri-mesh, Vertices: 8     Faces: 12", VertexLines(8), faces));
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.vertexCount, 8u);
    EXPECT_EQ(p.faceCount, 12u);
    EXPECT_EQ(p.vertices[7].x, 7.0f);
    EXPECT_EQ(p.vertices[7].y, 1.5f);
    EXPECT_EQ(p.vertices[7].z, -2.0f);
    EXPECT_EQ(p.faces[11].a, 3);
    EXPECT_EQ(p.faces[11].b, 4);
    EXPECT_EQ(p.faces[11].c, 6);
}

TEST(ReadAsc, NumbersAsTheScannerReadsThem)
{
    struct Case {
        const char* line;
        Vec3f expected;
    };
    // The comparison is exact. 1.2345678f lies one float step below 1.23456789f, so a scanner that
    // rounded the whole decimal to the nearest float would fail the second case. In the third,
    // reading stops at the "e": 1.5e-3 gives 1.5, and the rest is passed over on the way to Y. A
    // missing leading digit, a plus sign, a bare trailing point and a value straight after the
    // colon are all accepted.
    const Case cases[] = {
        {"Vertex 0:  X: -0.5     Y: .25     Z: 7", {-0.5f, 0.25f, 7.0f}},
        {"Vertex 0:  X: 1.23456789  Y: 0  Z: 0", {1.2345678f, 0, 0}},
        {"Vertex 0:  X: 1.5e-3  Y:-1.01  Z:-229.38", {1.5f, -1.01f, -229.38f}},
        {"Vertex 0:  X: 12345678901  Y: +3  Z: 2.", {12345678901.0f, 3, 2}},
        // Mapping coordinates after Z are not part of the entry.
        {"Vertex 0:  X: 1  Y: 2  Z: 3  U: 0.5  V: 0.75", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A header with no faces is still a valid object as long as it has a vertex.
        const Parsed p = Read(Object("Tri-mesh, Vertices: 1     Faces: 0", {c.line}, {}));
        ASSERT_TRUE(p.parsed) << c.line;
        EXPECT_EQ(p.vertices[0].x, c.expected.x) << c.line;
        EXPECT_EQ(p.vertices[0].y, c.expected.y) << c.line;
        EXPECT_EQ(p.vertices[0].z, c.expected.z) << c.line;
    }
}

TEST(ReadAsc, FaceEntriesSkipWhatLiesBetweenThem)
{
    // Thirteen vertices are declared so that index 12 is in range. The third entry calls itself
    // "Face 5" and must still land in slot 2, because position counts and not the printed number.
    // It also has no blanks between its indices, so "10B" has to end at the letter.
    const Parsed p =
        Read(Object("Tri-mesh, Vertices: 13     Faces: 3", VertexLines(13),
                    {"Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:0", "Smoothing:  1, 10", "Material:\"CYANMETAL\"",
                     "                                     Page 7", "", "Face 1:    A:3  B:  4 C: 5  AB:1 BC:1 CA:1",
                     "Material:\"r0g0b255a255\"", "Face 5:A:10B:11C:12"}));
    ASSERT_TRUE(p.parsed);
    const Face expected[3] = {{0, 1, 2}, {3, 4, 5}, {10, 11, 12}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(p.faces[j].a, expected[j].a) << j;
        EXPECT_EQ(p.faces[j].b, expected[j].b) << j;
        EXPECT_EQ(p.faces[j].c, expected[j].c) << j;
    }
}

TEST(ReadAsc, ObjectsAreJoinedAcrossLightsCamerasAndPageLines)
{
    // The positions of the light and the camera carry X:, Y: and Z: like a vertex entry and must
    // not be counted. Page lines stand after the second header, between vertices and between
    // faces, the places where a printed listing may be broken.
    const std::string text = Object("Tri-mesh, Vertices: 3     Faces: 1", VertexLines(3), {FaceLine(0, 2, 1, 0)}) +
        "\r\nNamed object: \"Light02\"\r\nDirect light\r\n"
        "Position:  X:-2563.976074 Y:-3012.187012 Z:2450.47998\r\n"
        "Light color: Red=1 Green=1 Blue=1\r\n\r\n" +
        Object("Tri-mesh, Vertices: 4     Faces: 2\r\n\r\n                     Page 4\r\n",
               {"Vertex 0:  X: 10 Y: 0 Z: 0", "Vertex 1:  X: 11 Y: 0 Z: 0", "                     Page 5",
                "Vertex 2:  X: 12 Y: 0 Z: 0", "Vertex 3:  X: 13 Y: 0 Z: 0"},
               {FaceLine(0, 0, 1, 2), "                     Page 6", FaceLine(1, 3, 2, 1)}) +
        "\r\nNamed object: \"Camera01\"\r\nCamera (50.000004mm)\r\n"
        "Position:  X:-2560.44873 Y:-4699.812012 Z:604.55249\r\n"
        "Target:  X:-2557.298828 Y:-3967.84082 Z:120.180984\r\n";
    const Parsed p = Read(text);
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.vertexCount, 7u);
    EXPECT_EQ(p.faceCount, 3u);
    // The second object's vertices follow the first object's 3, and its indices move up by the
    // same 3. Its faces (0, 1, 2) and (3, 2, 1) therefore become (3, 4, 5) and (6, 5, 4), while
    // the first object's face stays as written.
    EXPECT_EQ(p.vertices[3].x, 10.0f);
    EXPECT_EQ(p.vertices[6].x, 13.0f);
    EXPECT_EQ(p.faces[0].a, 2);
    EXPECT_EQ(p.faces[1].a, 3);
    EXPECT_EQ(p.faces[1].c, 5);
    EXPECT_EQ(p.faces[2].a, 6);
    EXPECT_EQ(p.faces[2].c, 4);
}

TEST(ReadAsc, ShortMalformedAndOutOfRangeFilesAreRefused)
{
    const std::string header = "Tri-mesh, Vertices: 3     Faces: 1";
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text breaks one rule and keeps the rest valid where it can. The face beside two
    // vertices uses only 0 and 1, so the vertex count alone is at fault. The ten-digit numbers
    // have the harmless values 3 and 1 and are refused for their length. Index 4 would fit the
    // joined mesh of 6 vertices, but the limit is the 3 of its own object. A 1 with 60 zeros is
    // far above the largest float, about 3.4e38.
    const Case cases[] = {
        {"empty", ""},
        {"no header", "Vertex list:\r\nVertex 0: X: 1 Y: 2 Z: 3\r\n"},
        {"header without counts", "Tri-mesh, Vertices: Faces:"},
        {"fewer vertices than the header", Object(header, VertexLines(2), {FaceLine(0, 0, 1, 1)})},
        {"fewer faces than the header",
         Object("Tri-mesh, Vertices: 3     Faces: 2", VertexLines(3), {FaceLine(0, 0, 1, 2)})},
        {"face index equal to the vertex count", Object(header, VertexLines(3), {FaceLine(0, 0, 1, 3)})},
        {"ten-digit count",
         Object("Tri-mesh, Vertices: 0000000003     Faces: 1", VertexLines(3), {FaceLine(0, 0, 1, 2)})},
        {"ten-digit index", Object(header, VertexLines(3), {"Face 0:    A:0000000001 B:0 C:2"})},
        // The page number on the next line must not become the missing index.
        {"face entry short of an index",
         Object(header, VertexLines(3), {"Face 0:    A:0 B:1 C:", "                  Page 2"})},
        {"vertex entry short of Z",
         Object(header, {"Vertex 0: X: 1 Y: 2", "Z: 3", "Vertex 1: X: 1 Y: 2 Z: 3", "Vertex 2: X: 1 Y: 2 Z: 3"},
                {FaceLine(0, 0, 1, 2)})},
        {"coordinate past the float range",
         Object(header,
                {"Vertex 0: X: 1" + std::string(60, '0') + " Y: 2 Z: 3", "Vertex 1: X: 1 Y: 2 Z: 3",
                 "Vertex 2: X: 1 Y: 2 Z: 3"},
                {FaceLine(0, 0, 1, 2)})},
        // A short first object must not borrow the second object's entries.
        {"short object before another",
         Object(header, VertexLines(2), {}) + Object(header, VertexLines(3), {FaceLine(0, 0, 1, 2)})},
        {"index into the next object",
         Object(header, VertexLines(3), {FaceLine(0, 0, 1, 4)}) +
             Object(header, VertexLines(3), {FaceLine(0, 0, 1, 2)})},
        {"only empty objects", Object("Tri-mesh, Vertices: 0     Faces: 0", {}, {})},
    };
    for (const Case& c : cases) {
        // Only the verdict is tested; what a refused count leaves in v and f is not part of the
        // check.
        uint32_t v = 99, f = 99;
        EXPECT_FALSE(CountAsc(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), &v, &f)) << c.name;
    }
}

TEST(ReadAsc, RealFilesGiveTheirTotalsAndCutsInsideAnObjectAreRefused)
{
    struct Case {
        const char* file;
        uint32_t vertices, faces;
    };
    const Case cases[] = {
        {"secondreality_3DS_UUSALKU.ASC", 180, 324},
        {"secondreality_3DS_CITY.ASC", 610, 796},
        {"secondreality_VISU_C_TESTI.ASC", 13, 9},
    };
    for (const Case& c : cases) {
        const std::string text = ReadFixture(c.file);
        const Parsed p = Read(text);
        ASSERT_TRUE(p.parsed) << c.file;
        EXPECT_EQ(p.vertexCount, c.vertices) << c.file;
        EXPECT_EQ(p.faceCount, c.faces) << c.file;
        ExpectIndicesInRange(p, c.file);
    }
    // Every cut between the last object's header and its last index leaves that object short.
    const std::string text = ReadFixture("secondreality_VISU_C_TESTI.ASC");
    // The search runs from the end, so a listing with several objects would be cut in its last
    // one, after complete ones have already been counted.
    const size_t header = text.rfind("Vertices");
    const size_t lastIndex = text.rfind("C:2");
    ASSERT_NE(lastIndex, std::string::npos);
    // The cut is a length, so the shortest text ends right after the word "Vertices", before its
    // number, and the longest ends with the letter C of the final index. Two more bytes would
    // bring in ":2" and complete the entry.
    for (size_t cut = header + 8; cut <= lastIndex + 1; ++cut) {
        uint32_t v, f;
        EXPECT_FALSE(CountAsc(reinterpret_cast<const uint8_t*>(text.data()), cut, &v, &f)) << cut;
    }
}

// Both forms of the scanner on one text: the same verdicts, counts, bits and indices.
void ExpectSameAsTheDirectScan(const std::string& text, const std::string& what)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const Parsed linear = ReadWith(CountAsc, ParseAsc, bytes, text.size());
    const Parsed direct = ReadWith(direct_asc::CountAsc, direct_asc::ParseAsc, bytes, text.size());
    // A failed ASSERT leaves only this function, so the caller goes on to its next text. The order
    // matters: the verdicts and counts must agree before the memcmp calls below, which use the
    // linear counts as the length for both arrays.
    ASSERT_EQ(linear.counted, direct.counted) << what;
    ASSERT_EQ(linear.parsed, direct.parsed) << what;
    ASSERT_EQ(linear.vertexCount, direct.vertexCount) << what;
    ASSERT_EQ(linear.faceCount, direct.faceCount) << what;
    if (!linear.parsed) return;
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, and so
    // does any difference in the last bit.
    ASSERT_EQ(std::memcmp(linear.vertices.data(), direct.vertices.data(), sizeof(Vec3f) * linear.vertexCount), 0)
        << what;
    // An empty vector may return a null pointer from data(), which memcmp must not be given even
    // for a length of zero.
    if (linear.faceCount > 0) {
        ASSERT_EQ(std::memcmp(linear.faces.data(), direct.faces.data(), sizeof(Face) * linear.faceCount), 0) << what;
    }
}

// A listing whose entries stand on one line: every line end becomes a blank.
std::string OnOneLine(std::string text)
{
    // Characters are replaced one for one, so "\r\n" becomes two blanks and the length and every
    // offset stay the same.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string OneLineListing(int vertices, int faces)
{
    std::string text = "Named Object: \"Line\" Tri-mesh, Vertices: " + std::to_string(vertices) +
        " Faces: " + std::to_string(faces) + " Vertex list: ";
    // X and Y together encode the number: vertex 39999 gets X = 99.5 and Y = 399. Face j refers to
    // j, j + 1 and j + 2, so a caller must ask for at least two more vertices than faces or the
    // listing is refused.
    for (int i = 0; i < vertices; ++i)
        text += "Vertex " + std::to_string(i) + ": X: " + std::to_string(i % 100) + ".5 Y: " + std::to_string(i / 100) +
            " Z: -0.25 ";
    text += "Face list: ";
    for (int j = 0; j < faces; ++j)
        text += "Face " + std::to_string(j) + ": A:" + std::to_string(j) + " B:" + std::to_string(j + 1) +
            " C:" + std::to_string(j + 2) + " AB:1 BC:1 CA:1 ";
    return text;
}

TEST(ReadAsc, LineEndsFoundOnceGiveTheDirectScansResults)
{
    std::vector<std::string> texts;
    for (const char* file : {"secondreality_3DS_UUSALKU.ASC", "secondreality_3DS_CITY.ASC",
                             "secondreality_VISU_C_TESTI.ASC", "extent_wide.asc"})
        texts.push_back(ReadFixture(file));
    // Whatever lies in the directory is taken in, so a new sample is covered without touching the
    // code. The iteration order is unspecified, so a text number in a failure message may mean
    // another file on another machine.
    for (const auto& entry : std::filesystem::directory_iterator(QUORVANE_CORPUS "/asc")) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(PlatformReadFile(entry.path().c_str(), &bytes)) << entry.path();
        texts.emplace_back(bytes.begin(), bytes.end());
    }
    texts.push_back(OneLineListing(600, 500));
    const size_t bases = texts.size();
    // The bound is fixed before the loop because the vector grows inside it. Afterwards each index
    // from bases on holds the one-line copy of texts[i - bases].
    for (size_t i = 0; i < bases; ++i) texts.push_back(OnOneLine(texts[i]));

    // Damaged forms of each: the byte kinds the scanner looks for dropped in at random, runs
    // cut out, the end cut off. The direct scan of a long line takes a time that grows with the
    // square of its entries, so long one-line texts get few.
    std::mt19937 random(1234);
    const std::string kinds = "\r\n 0123456789.-XYZVertFace";
    const size_t whole = texts.size();
    for (size_t i = 0; i < whole; ++i) {
        // This has to be a copy: the push_back below may reallocate the vector, and a reference
        // into it would then dangle.
        const std::string base = texts[i];
        if (base.empty()) continue;
        const int rounds = i >= bases && base.size() > 20000 ? 3 : 60;
        for (int round = 0; round < rounds; ++round) {
            std::string text = base;
            // One to four edits fall on the same text. The loop also stops once the text is empty,
            // since a cut at 0 can leave nothing and the modulo by size would then divide by zero.
            for (int edits = 1 + int(random() % 4); edits > 0 && !text.empty(); --edits) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                case 0: text[at] = kinds[random() % kinds.size()]; break;
                // A run of 1 to 40 characters goes; erase stops at the end of the text by itself
                // when fewer remain.
                case 1: text.erase(at, 1 + random() % 40); break;
                default: text.resize(at); break;
                }
            }
            texts.push_back(text);
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) ExpectSameAsTheDirectScan(texts[i], "text " + std::to_string(i));
}

TEST(ReadAsc, ALongListingOnOneLineReadsWhole)
{
    // 40000 entries without a line end: one scan of the line, not one per entry.
    const Parsed p = Read(OneLineListing(40000, 30000));
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.vertexCount, 40000u);
    EXPECT_EQ(p.faceCount, 30000u);
    EXPECT_EQ(p.vertices[39999].x, 99.5f);
    EXPECT_EQ(p.vertices[39999].y, 399.0f);
    EXPECT_EQ(p.faces[29999].c, 30001);
}

std::string Format(float value)
{
    // The caller supplies the colon and two blanks, and FormatCoordinate turns the last blank into
    // a minus for a negative value. So 1.0 gives ":  1.0" and -1.5 gives ": -1.5", with the digits
    // in the same column.
    std::vector<uint8_t> out = {':', ' ', ' '};
    FormatCoordinate(value, out);
    return std::string(out.begin(), out.end());
}

TEST(WriteAsc, CoordinatesAreTruncatedWithTheSignOverTheBlank)
{
    // Exact fractions stop at their last digit, as 2.25 does; others are cut after six decimals.
    // -0.9999f is really about -0.99989998, so cutting gives -0.999899 where rounding would give
    // -0.999900. The literal -0.999999999f is already -1 as a float, and negative zero keeps its
    // sign.
    const std::pair<float, const char*> cases[] = {
        {1.0f, ":  1.0"},
        {2.25f, ":  2.25"},
        {0.1f, ":  0.100000"},
        {-1.5f, ": -1.5"},
        {0.0f, ":  0.0"},
        {-0.0f, ": -0.0"},
        {123.456f, ":  123.456001"},
        {-0.999999999f, ": -1.0"},
        {-0.9999f, ": -0.999899"},
        {1e10f, ":  10000000000.0"},
        {3.0e38f, ":  300000000549775575777803994281145270272.0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Format(value), expected) << value;
    std::vector<uint8_t> digits;
    FormatUnsigned(0, digits);
    // The second call appends to the same vector, so the expected text is "0" followed directly by
    // the largest 32-bit value.
    FormatUnsigned(4294967295u, digits);
    EXPECT_EQ(std::string(digits.begin(), digits.end()), "04294967295");
}

const Vec3f TETRAHEDRON[4] = {{-1, -1, 1}, {1, -1, 1}, {0, 1, 0}, {0, -1, -1}};
const Face TETRAHEDRON_FACES[4] = {{0, 1, 2}, {2, 3, 0}, {2, 1, 3}, {1, 0, 3}};

TEST(WriteAsc, TetrahedronTextByteForByte)
{
    const std::vector<uint8_t> text = BuildAsc(TETRAHEDRON, 4, TETRAHEDRON_FACES, 4);
    const std::string material = "Material:\"r0g0b255a255\"\r\n";
    // The uneven blanks are part of the format: two before B's index, one before A's and C's, and
    // one at the end of several lines. A material line follows each face, the last one included.
    const std::string expected =
        "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n"
        "Named Object: \"Object01\"\r\n"
        "Tri-mesh, Vertices:  4 Faces:  4 \r\n"
        "Vertex list: \r\n"
        "Vertex  0:  X: -1.0 Y: -1.0 Z:  1.0\r\n"
        "Vertex  1:  X:  1.0 Y: -1.0 Z:  1.0\r\n"
        "Vertex  2:  X:  0.0 Y:  1.0 Z:  0.0\r\n"
        "Vertex  3:  X:  0.0 Y: -1.0 Z: -1.0\r\n"
        "Face list: \r\n"
        "Face 0:    A: 0  B:  1 C: 2  AB:1 BC:1 CA:1  \r\n" +
        material + "Face 1:    A: 2  B:  3 C: 0  AB:1 BC:1 CA:1  \r\n" + material +
        "Face 2:    A: 2  B:  1 C: 3  AB:1 BC:1 CA:1  \r\n" + material +
        "Face 3:    A: 1  B:  0 C: 3  AB:1 BC:1 CA:1  \r\n" + material;
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

TEST(WriteAsc, WrittenTextReadsBackWithinTheTruncation)
{
    const Vec3f vertices[5] = {
        {-1, -1, 1}, {123.456f, -0.001f, 1e6f}, {0.1f, -7.25f, 3}, {-229.382202f, 0, -0.5f}, {2, 2, 2}};
    const Face faces[3] = {{0, 1, 2}, {4, 3, 2}, {1, 4, 0}};
    const std::vector<uint8_t> text = BuildAsc(vertices, 5, faces, 3);
    const Parsed p = Read(std::string(text.begin(), text.end()));
    ASSERT_TRUE(p.parsed);
    ASSERT_EQ(p.vertexCount, 5u);
    ASSERT_EQ(p.faceCount, 3u);
    for (int i = 0; i < 5; ++i) {
        // Stepping through x, y and z by pointer relies on Vec3f holding them as three consecutive
        // floats.
        const float* was = &vertices[i].x;
        const float* now = &p.vertices[i].x;
        // Cutting after six decimals loses less than 1e-6, and the part that grows with the value
        // leaves room for float rounding. For -0.001 the tolerance is about 1e-6, for 123.456
        // about 1.2e-4.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[k], was[k], 1e-6f * (1 + std::fabs(was[k]))) << i;
    }
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(p.faces[j].a, faces[j].a);
        EXPECT_EQ(p.faces[j].b, faces[j].b);
        EXPECT_EQ(p.faces[j].c, faces[j].c);
    }
}

}  // namespace

// zelvar-render's PNG pictures, run as a user runs it: the PNG holds the
// BMP's pixels, the view stored in it renders the same picture again
// (with any option given over it), and what cannot be used is named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/png_file.h"
#include "cli_test_support.h"
#include "core/color_file.h"
#include "support/bmp_reader.h"

namespace zelvar::testing {
namespace {

using Args = std::vector<std::string>;

// Takes a by value and returns it extended, so a shared view list is never changed and calls can
// nest, as With(With(from, overrides), output).
Args With(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Decodes a PNG with libpng's own reader into packed colours, row by row.
std::vector<PackedColor> DecodePng(const std::string& path, int* width, int* height) {
  // The simplified libpng reader needs the struct zeroed and its version set before the header is
  // read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<PackedColor> pixels;
  // On failure the test is marked failed and an empty vector is returned with width and height
  // untouched. Callers that start them at 0 then fail on the size instead of reading past the
  // data.
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return pixels;
  }
  // Asking for RGB after the header is read makes libpng convert grey, palette or alpha pictures
  // to three bytes a pixel. PNG_IMAGE_SIZE then sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for packed rows, width times 3 bytes, with no background and no colour
  // map.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    return pixels;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  // Each step packs one group of three bytes, and i + 2 < size stops before a partial group. A 4x3
  // picture's 36 bytes give 12 colours.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    pixels.push_back(PackColor(rgb[i], rgb[i + 1], rgb[i + 2]));
  }
  return pixels;
}

void ExpectPngEqualsBmp(const std::string& png, const std::string& bmp) {
  BmpImage image;
  std::string error;
  ASSERT_TRUE(ReadBmp(bmp, &image, &error)) << error;
  int width = 0, height = 0;
  const std::vector<PackedColor> pixels = DecodePng(png, &width, &height);
  ASSERT_EQ(width, image.width);
  ASSERT_EQ(height, image.height);
  int differences = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels are stored row by row from the top. The size_t cast does y * width in unsigned size
      // arithmetic rather than in int.
      if (pixels[static_cast<std::size_t>(y) * width + x] != image.at(x, y)) ++differences;
    }
  }
  // Every mismatch is counted and the PNG is named, rather than stopping at the first one.
  EXPECT_EQ(differences, 0) << png;
}

std::string FirstLine(const std::string& text) {
  // Without a newline, find gives npos and the whole text is returned.
  return text.substr(0, text.find('\n'));
}

TEST(RenderPng, EveryPixelIsTheBmpsPixel) {
  ScratchDir dir;
  const Args views[] = {
      {"--size", "37x23", "--colors", FixtureColors()},
      {"--size", "64x48", "--colors", FixtureColors(), "--power", "3", "--real", "-1.5,1.5",
       "--imag", "-1.5,1.5"},
      {"--size", "31x17", "--mono", "--background", "40,0,200", "--max-repeat", "255"},
  };
  for (const Args& view : views) {
    // The upper-case .PNG name still gives a PNG, since the decoder below must read it.
    ASSERT_EQ(RunRenderBinary(dir.path(), With(view, {"-o", "a.PNG"})).exitCode, 0);
    ASSERT_EQ(RunRenderBinary(dir.path(), With(view, {"-o", "a.bmp"})).exitCode, 0);
    ExpectPngEqualsBmp(dir / "a.PNG", dir / "a.bmp");
    // --format wins over the name.
    ASSERT_EQ(RunRenderBinary(dir.path(), With(view, {"--format", "bmp", "-o", "b.png"})).exitCode,
              0);
    // --format bmp writes BMP bytes in spite of the .png name, the same file as a.bmp.
    EXPECT_EQ(ReadBytes(dir / "b.png"), ReadBytes(dir / "a.bmp"));
  }
}

// Each view is rendered to a PNG and a BMP; the PNG's stored view, with the
// colour file gone, must give the same BMP byte for byte.
TEST(RenderPng, TheStoredViewRendersTheSamePictureAgain) {
  ScratchDir dir;
  // A colour file with fields of every odd kind.
  std::string quirky;
  // This builds 300 fields. When k % 9 is 8 the field is k*97 in decimal, otherwise it is odd[k %
  // 8]. A newline follows when k % 5 is 0, else a comma. So k = 0 gives FFFF and a newline, k = 5
  // gives an empty field and a newline, and k = 8 gives 776 and a comma.
  for (int k = 0; k < 300; ++k) {
    const char* odd[] = {"FFFF", "0FFFF", "\"7C00\"", "xyz", "123456789", "", "&H3E0", " 1F"};
    quirky +=
        (k % 9 == 8 ? std::to_string(k * 97) : std::string(odd[k % 8])) + (k % 5 ? "," : "\n");
  }
  // The views cover mirrored ranges, ranges a few last-bit steps wide, tiny and subnormal bounds,
  // powers 3, 4 and 6, mono backgrounds, a colour file whose name has a space, smooth colouring,
  // and named or file palettes.
  const Args views[] = {
      {"--size", "40x30"},
      {"--size", "40x30", "--real", "1.5,-2.5", "--imag", "1.5,-1.5"},  // mirrored
      {"--size", "17x11", "--real", "-0.7453,-0.74529999999999996", "--imag",
       "0.1127,0.11270000000000002"},  // a few steps of the last bit
      {"--size", "9x7", "--real", "-1e-300,1e-300", "--imag", "-0,4.9406564584124654e-324"},
      {"--size", "30x20", "--power", "3", "--real", "-1.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "30x20", "--power", "4", "--real", "-1.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "30x20", "--power", "6", "--real", "-1.5,1.5", "--imag", "-1.5,1.5",
       "--max-repeat", "255"},
      {"--size", "30x20", "--mono", "--background", "255,1,2"},
      {"--size", "30x20", "--mono", "--background", "7,0,0", "--max-repeat", "255"},
      {"--size", "30x20", "--colors", "quirky colours.dat", "--background", "1,2,3"},
      {"--size", "40x30", "--coloring", "smooth"},
      {"--size", "40x30", "--colouring", "smooth", "--palette", "ember", "--max-repeat", "1000"},
      {"--size", "30x20", "--palette", "three.map", "--max-repeat", "255"},
      {"--size", "30x20", "--palette", "three.map", "--coloring", "smooth", "--power", "3",
       "--real", "-1.5,1.5", "--imag", "-1.5,1.5"},
  };
  for (const Args& view : views) {
    // The trace names the view by its size and, when there is one, the next option with its value,
    // as 40x30 --real 1.5,-2.5. A view of --size alone shows just its size.
    SCOPED_TRACE(view[1] + (view.size() > 2 ? " " + view[2] + " " + view[3] : ""));
    // The input files are written again on each pass, since every pass removes them before
    // rendering from the stored view.
    WriteBytes(dir / "COLOR.DAT", ReadBytes(FixtureColors()));
    WriteBytes(dir / "quirky colours.dat", quirky);
    WriteBytes(dir / "three.map", "255 0 0 red\n0 255 0\n0 0 255\n");
    ProcessResult r = RunRenderBinary(dir.path(), With(view, {"-o", "a.png"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunRenderBinary(dir.path(), With(view, {"-o", "a.bmp"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With the colour and palette files gone, the --from run can get its colours only from what
    // the PNG stored.
    std::remove((dir / "COLOR.DAT").c_str());
    std::remove((dir / "quirky colours.dat").c_str());
    std::remove((dir / "three.map").c_str());
    // No option besides --from and -o is given, so every setting comes from a.png.
    r = RunRenderBinary(dir.path(), {"--from", "a.png", "-o", "b.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "b.bmp") == ReadBytes(dir / "a.bmp"));
    // Through a view file too.
    r = RunRenderBinary(dir.path(), {"--from", "a.png", "--save-view", "a.view"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.bmp", "a.png", "a.view", "b.bmp"}));
    r = RunRenderBinary(dir.path(), {"--from", "a.view", "-o", "c.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "c.bmp") == ReadBytes(dir / "a.bmp"));
    // The view written by --save-view is the one in the PNG.
    std::string stored;
    // ReadPngViewTextFile gives the text stored in the PNG, which the view file must equal byte
    // for byte.
    ASSERT_TRUE(ReadPngViewTextFile(dir / "a.png", &stored).ok());
    EXPECT_EQ(ReadBytes(dir / "a.view"), stored);
    // Removing the outputs keeps the next pass's listing to exactly these four names.
    for (const char* f : {"a.png", "a.bmp", "b.bmp", "c.bmp", "a.view"})
      std::remove((dir / f).c_str());
  }
}

TEST(RenderPng, AMapOfTheColourDataFilesColoursGivesTheSamePicture) {
  ScratchDir dir;
  WriteBytes(dir / "COLOR.DAT", ReadBytes(FixtureColors()));
  // The map written by hand from the fields' colours: (word / 2) split
  // into 5-bit red (bits 5-9), green (10-14) and blue (0-4), each times 8.
  std::vector<std::string> fields;
  // The fixture's fields are read as 256 of them. Each one becomes its packed colour and is
  // written as one red green blue line.
  ASSERT_TRUE(ReadColorFile(dir / "COLOR.DAT", 256, fields).ok());
  std::string map;
  for (const std::string& field : fields) {
    const PackedColor c = ColorOfField(field);
    map += std::to_string(RedOf(c)) + " " + std::to_string(GreenOf(c)) + " " +
           std::to_string(BlueOf(c)) + "\n";
  }
  WriteBytes(dir / "fields.map", map);
  // Three variants: the defaults, smooth colouring, and limit 255. Each is rendered once from
  // COLOR.DAT and once with the map as --palette.
  for (const Args& more : {Args{}, Args{"--coloring", "smooth"}, Args{"--max-repeat", "255"}}) {
    const Args view = With({"--size", "64x48"}, more);
    ProcessResult r = RunRenderBinary(dir.path(), With(view, {"-o", "dat.png"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunRenderBinary(dir.path(), With(view, {"--palette", "fields.map", "-o", "map.png"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    // Decoded pixels are compared, not file bytes, because the two PNGs store different views, one
    // of them naming the palette.
    EXPECT_EQ(DecodePng(dir / "map.png", &w2, &h2), DecodePng(dir / "dat.png", &w1, &h1));
  }
  // Smooth colours stored in a PNG give way to the bands when asked.
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--size", "64x48", "--coloring", "smooth", "--palette",
                                         "ice", "-o", "s.png"})
                .exitCode,
            0);
  ASSERT_EQ(
      RunRenderBinary(dir.path(), {"--size", "64x48", "--palette", "ice", "-o", "b.png"}).exitCode,
      0);
  // s.png stored smooth colouring. --coloring banded given over it must give the banded picture
  // b.png.
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--from", "s.png", "--coloring", "banded", "-o", "sb.png"})
                .exitCode,
            0);
  int w = 0, h = 0;
  EXPECT_EQ(DecodePng(dir / "sb.png", &w, &h), DecodePng(dir / "b.png", &w, &h));
  // The smooth picture itself differs from b.png, so the override really had something to change.
  EXPECT_NE(DecodePng(dir / "s.png", &w, &h), DecodePng(dir / "b.png", &w, &h));
  // --colors over a view with a palette goes back to the colour data file.
  ASSERT_EQ(RunRenderBinary(dir.path(),
                            {"--from", "b.png", "--colors", "COLOR.DAT", "--save-view", "c.view"})
                .exitCode,
            0);
  // The view saved from b.png with --colors has no palette entry left in it.
  EXPECT_EQ(ReadBytes(dir / "c.view").find("palette"), std::string::npos);
}

TEST(RenderPng, DamagedPaletteFilesAreNamedWithTheLine) {
  ScratchDir dir;
  WriteBytes(dir / "pal.map", "0 0 0\n1 2 3 fine\n\n4 5 six\n");
  WriteBytes(dir / "pal.gpl", "GIMP Palette\nName: x\n#\n1 2\n");
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c :
       {Case{"pal.map",
             "zelvar-render: pal.map: line 4: expected three numbers 0 to 255 (red green blue), "
             "got '4 5 six'\n"},
        Case{"pal.gpl",
             "zelvar-render: pal.gpl: line 4: expected three numbers 0 to 255 (red green blue), "
             "got '1 2'\n"},
        Case{"missing.map", "zelvar-render: missing.map: No such file or directory\n"}}) {
    const ProcessResult r =
        RunRenderBinary(dir.path(), {"--palette", c.file, "--size", "8x6", "-o", "x.png"});
    EXPECT_EQ(r.exitCode, 1);
    // Only the first line of stderr, with its newline, is checked. Anything after it is not.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
    // No x.png may be created for a palette that cannot be used.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  }
}

TEST(RenderPng, OptionsGivenOverrideTheStoredView) {
  ScratchDir dir;
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--size", "30x20", "--power", "3", "--real", "-1.5,1.5",
                                         "--imag", "-1.5,1.5", "--colors", FixtureColors(),
                                         "--background", "9,8,7", "-o", "v.png"})
                .exitCode,
            0);
  struct Case {
    Args overrides;
    Args direct;  // the same picture without --from
  };
  const Case cases[] = {
      {{"--size", "45x33"},
       {"--size", "45x33", "--power", "3", "--real", "-1.5,1.5", "--imag", "-1.5,1.5",
        "--background", "9,8,7"}},
      {{"--power", "2", "--max-repeat", "255"},
       {"--size", "30x20", "--power", "2", "--max-repeat", "255", "--real", "-1.5,1.5", "--imag",
        "-1.5,1.5", "--background", "9,8,7"}},
      {{"--real", "-2,1", "--imag", "1,-1"},
       {"--size", "30x20", "--power", "3", "--real", "-2,1", "--imag", "1,-1", "--background",
        "9,8,7"}},
      {{"--mono"},
       {"--size", "30x20", "--power", "3", "--real", "-1.5,1.5", "--imag", "-1.5,1.5",
        "--background", "9,8,7", "--mono"}},
      {{"--background", "0,0,0", "--colours", "other.dat"},
       {"--size", "30x20", "--power", "3", "--real", "-1.5,1.5", "--imag", "-1.5,1.5", "--colors",
        "other.dat"}},
  };
  // A colour file named over the view replaces the stored colours.
  std::string other;
  // other.dat holds 256 numeric lines: 1000, 1037, 1074 and so on.
  for (int k = 0; k < 256; ++k) other += std::to_string(1000 + 37 * k) + "\n";
  WriteBytes(dir / "other.dat", other);
  // COLOR.DAT is present for the direct renders that name no colour file and so read the default.
  WriteBytes(dir / "COLOR.DAT", ReadBytes(FixtureColors()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides[0]);
    ProcessResult r =
        RunRenderBinary(dir.path(), With(With({"--from", "v.png"}, c.overrides), {"-o", "x.bmp"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunRenderBinary(dir.path(), With(c.direct, {"-o", "y.bmp"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "x.bmp") == ReadBytes(dir / "y.bmp"));
  }
}

TEST(RenderPng, UnusableViewsExitWithOneAndNameTheFile) {
  ScratchDir dir;
  // good.png carries a stored view that can be damaged. pic.bmp is a picture that has none.
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--mono", "--size", "8x6", "-o", "good.png"}).exitCode, 0);
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--mono", "--size", "8x6", "-o", "pic.bmp"}).exitCode, 0);
  // A PNG without the chunk, and one whose view is damaged.
  auto writePng = [&dir](const std::string& name, const std::string& view) {
    Canvas c;
    ASSERT_TRUE(c.Resize(4, 3).ok());
    ASSERT_TRUE(SavePng(c, dir / name, view).ok());
  };
  // An empty view text gives a PNG with no view chunk.
  writePng("plain.png", "");
  // The power line of this view is out of range, and it is reported with its line number.
  writePng("badview.png", "zelvar-view 1\npower 5\n");
  // One byte of the stored view changed: the chunk's check value fails.
  std::string flipped = ReadBytes(dir / "good.png");
  // XOR with 0x20 changes one bit of one byte inside the stored text and leaves the chunk's length
  // alone, so only its CRC check fails.
  flipped[33 + 8 + 20] ^= 0x20;
  WriteBytes(dir / "flipped.png", flipped);
  // Keeping only the first 60 bytes makes the file end early, inside its chunks.
  WriteBytes(dir / "cut.png", ReadBytes(dir / "good.png").substr(0, 60));
  WriteBytes(dir / "notes.txt", "remember the milk\n");
  // With no writer, a FIFO opened for reading would block, so it must be refused by its type
  // alone.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // never waited on
  const std::pair<const char*, const char*> cases[] = {
      {"plain.png", "zelvar-render: plain.png: the picture holds no zelvar view"},
      {"badview.png",
       "zelvar-render: badview.png: damaged view (line 2: power: must be 2, 3, 4 or 6, got '5')"},
      {"flipped.png", "zelvar-render: flipped.png: damaged PNG file (tEXt: CRC error)"},
      {"cut.png", "zelvar-render: cut.png: damaged PNG file (the file ends early)"},
      {"pic.bmp",
       "zelvar-render: pic.bmp: a BMP picture holds no view (the PNG pictures zelvar-render "
       "writes carry one)"},
      {"notes.txt",
       "zelvar-render: notes.txt: not a zelvar view (it does not begin with 'zelvar-view 1')"},
      {"absent.png", "zelvar-render: absent.png: No such file or directory"},
      {"fifo", "zelvar-render: fifo: not a regular file"},
      {".", "zelvar-render: .: Is a directory"},
  };
  // This is the listing before the runs. None of them may add out.png or anything else.
  const std::vector<std::string> before = ListDir(dir.path());
  for (const auto& [from, message] : cases) {
    const ProcessResult r = RunRenderBinary(dir.path(), {"--from", from, "-o", "out.png"});
    EXPECT_EQ(r.exitCode, 1) << from;
    EXPECT_EQ(r.err, std::string(message) + "\n");
  }
  EXPECT_EQ(ListDir(dir.path()), before) << "nothing written";
}

TEST(RenderPng, MissingColourFileSaysHowToChooseAnother) {
  ScratchDir dir;
  // With no COLOR.DAT present, the second line tells how to pick another colour file, or none.
  const ProcessResult r = RunRenderBinary(dir.path(), {"--size", "8x6", "-o", "out.png"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "zelvar-render: COLOR.DAT: No such file or directory\n"
            "zelvar-render: choose another colour data file with --colors FILE, or none with "
            "--mono\n");
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(RenderPng, OutputThatIsNoRegularFileIsRefusedBeforeRendering) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/null", "zelvar-render: /dev/null: not a regular file\n"},
      {"fifo.png", "zelvar-render: fifo.png: not a regular file\n"},
  };
  for (const auto& [output, message] : cases) {
    // A FIFO with no reader would block an open for writing: the run must
    // return at once instead.
    const ProcessResult r =
        RunRenderBinary(dir.path(), {"--mono", "--size", "8x6", "--format", "png", "-o", output});
    EXPECT_EQ(r.exitCode, 1) << output;
    EXPECT_EQ(r.err, message);
  }
  // --save-view follows the same rule: /dev/null is a device, not a regular file.
  const ProcessResult view = RunRenderBinary(dir.path(), {"--mono", "--save-view", "/dev/null"});
  EXPECT_EQ(view.exitCode, 1);
  EXPECT_EQ(view.err, "zelvar-render: /dev/null: not a regular file\n");
  // Only the FIFO the test made is left.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"fifo.png"});
}

TEST(RenderPng, DoubleDashEndsTheOptions) {
  ScratchDir dir;
  // A trailing -- with nothing after it is accepted.
  ProcessResult r = RunRenderBinary(dir.path(), {"--mono", "--size", "8x6", "-o", "a.png", "--"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // After --, --size is no longer an option but an extra argument, which is a usage error with
  // exit 2.
  r = RunRenderBinary(dir.path(), {"--mono", "-o", "b.png", "--", "--size"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(FirstLine(r.err), "zelvar-render: unknown option or extra argument: '--size'");
  // b.png is never written.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"a.png"});
}

}  // namespace
}  // namespace zelvar::testing

// Every reader of files names the file it was given in the reports it files, for the file it
// cannot open and for what its inner steps find wrong inside one.
#include <zt/app/SpriteModel.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>
#include <zt/image/Image.h>
#include <zt/image/Texture.h>
#include <zt/meshfile/MeshFile.h>
#include <zt/text/TextImage.h>
#include <zt/text/UniStr.h>

#include "support/AudioFixtures.h"
#include "support/PngFixtures.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One report as a case expects it, compared member by member with a zt_Report. The file name is
// left out because it is checked against the case's own file.
struct Filed {
    std::string className;
    std::string methodName;
    int code;
    std::string message;
};

// One call to a reader. `read` is given `file` and has to return false, and `reports` lists, in
// filing order, what the queue must hold afterwards.
struct ReaderCase {
    const char* reader;
    std::string file;
    std::function<bool(const std::string&)> read;
    std::vector<Filed> reports;
};

// Adds a temporary folder to the queued-report fixture, both for the files the test writes and for
// paths at which it writes nothing.
class ReportFileTest : public QueuedReports {
protected:
    // The overrides replace the base fixture's own set-up and tear-down, so they call them by
    // name: the base goes first here and last in TearDown.
    void SetUp() override {
        QueuedReports::SetUp();
        folder = zt_audio_test::makeTempFolder("report_file");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        QueuedReports::TearDown();
    }

    // Joins a name to the folder without creating anything, so the path leads to a file only once
    // the test has written one there.
    std::string path(const std::string& name) const {
        return (std::filesystem::path(folder) / name).string();
    }

    std::string folder;
};

} // namespace

// Takes the rows of one table through the same steps: empty the queue, read, then compare the
// queue with the row's reports in number, order and content. Rows differ in the reader and in
// whether the trouble is a file that won't open or something inside a file that does.
TEST_F(ReportFileTest, EveryReaderNamesTheFileOfItsReports) {
    const std::string missing = path("missing");
    // Shared by the rows that end in zt_Image::readPNG: a texture and a sprite picture are
    // reported under that class and method, not under their own. The sprite font shares fontOpen
    // with zt_TextImage in the same way.
    const Filed imageOpen{"zt_Image", "readPNG", 5, "File Open Error."};
    const Filed fontOpen{"zt_TextImage", "openFont", 1, ""};
    const Filed ogg{"zt_AudioOggBuffer", "open", 1, "Undefined Error"};

    // Two files whose trouble is found inside: a picture over its image's pixel budget and a
    // WAV whose data chunk ends early.
    const std::string large = path("large.png");
    // The picture has 300 * 300 = 90000 pixels, against the 64 * 64 = 4096 that its row allows.
    ASSERT_TRUE(zt_image_test::writeRgbaPng(large, 300, 300, [](int, int) {
        return zt_image_test::Rgba{1, 2, 3, 255};
    }));
    const std::string shortWav = path("short.wav");
    zt_fixture::Bytes wav = zt_audio_test::pcmWav(2, 22050, 16, zt_fixture::Bytes(8000, 0));
    // Takes 5000 of the 8000 sample bytes off the end and leaves the header whole, so the file
    // opens and the failure comes from ReadBuffer, not from open.
    wav.resize(wav.size() - 5000);
    ASSERT_TRUE(zt_audio_test::writeFile(shortWav, wav));

    const std::vector<ReaderCase> cases = {
        {"readPNG",
         missing + ".png",
         [](const std::string& f) { return zt_Image().readPNG(f); },
         {imageOpen}},
        {"readBMP",
         missing + ".bmp",
         [](const std::string& f) { return zt_Image().readBMP(f); },
         {{"zt_Image", "readBMP", 5, "File Open Error."}}},
        {"readJPG",
         missing + ".jpg",
         [](const std::string& f) { return zt_Image().readJPG(f); },
         {{"zt_Image", "readJPG", 5, "File Open Error."}}},
        {"readPicture",
         missing + ".png",
         [](const std::string& f) { return zt_Image().readPicture(f); },
         {{"zt_Image", "readPicture", 5, "File Open Error."}}},
        {"the full PNG reader",
         missing + ".png",
         [](const std::string& f) {
             // A named image, since the reader has to be chosen before the read; rows without such
             // a setting call the method on a temporary.
             zt_Image image;
             image.setReader(IMAGE_READER_FULL);
             return image.readPNG(f);
         },
         {imageOpen}},
        {"readPNG of a folder",
         folder,
         [](const std::string& f) { return zt_Image().readPNG(f); },
         {imageOpen}},
        {"readPNG over the budget",
         large,
         [](const std::string& f) {
             // The budget belongs to this image, so the rows after it read under the usual one.
             zt_Image image;
             image.setMaxPixels(64 * 64);
             return image.readPNG(f);
         },
         {{"zt_Image", "readPNG", 1, "Image Too Large Error."}}},
        {"texture",
         missing + ".png",
         [](const std::string& f) { return zt_Texture().loadPNGFile(f); },
         {imageOpen}},
        {"sprite picture",
         missing + ".png",
         [](const std::string& f) { return ztut_SpriteModel().loadImage(f); },
         {imageOpen}},
        {"WAV",
         missing + ".wav",
         [](const std::string& f) { return zt_AudioWavBuffer().open(f); },
         {{"zt_AudioWavBuffer", "open", 1, "File Open Error"}}},
        {"WAV ending early",
         shortWav,
         [](const std::string& f) { return zt_AudioWavBuffer().open(f); },
         {{"zt_AudioWavBuffer", "ReadBuffer", 1, "Read Error"}}},
        {"Ogg buffer",
         missing + ".ogg",
         [](const std::string& f) { return zt_AudioOggBuffer().open(f); },
         {ogg}},
        {"Ogg stream",
         missing + ".ogg",
         [](const std::string& f) { return zt_AudioStream().open(f); },
         {{"zt_AudioStream", "open", 1, "Undefined Error"}}},
        {"mesh file",
         missing + ".obj",
         [](const std::string& f) { return zt_MeshFile().read(f); },
         {{"zt_MeshFile", "read", 1, "File Open Error."}}},
        {"font",
         missing + ".ttf",
         [](const std::string& f) { return zt_TextImage().openFont(f); },
         {fontOpen}},
        {"sprite font",
         missing + ".ttf",
         [](const std::string& f) { return ztut_SpriteModel().loadFont(f); },
         {fontOpen}},
        {"text file",
         missing + ".txt",
         [](const std::string& f) { return zt_UniStr().readFile(f, TEXT_CODE_SJIS); },
         {{"zt_UniStr", "readFile", 1, ""}}},
        {"text image's text file",
         missing + ".txt",
         [](const std::string& f) { return zt_TextImage().loadStrFile(f, TEXT_CODE_SJIS); },
         {{"zt_UniStr", "readFile", 1, ""}, {"zt_TextImage", "loadStrFile", 1, ""}}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.reader);
        // The count below is exact, so what the previous row filed has to go first.
        clearReports();
        EXPECT_FALSE(c.read(c.file));
        // A wrong count ends the test here, because the loop indexes the queue by the number of
        // expected reports.
        ASSERT_EQ(pendingReports().size(), c.reports.size());
        for (size_t i = 0; i < c.reports.size(); ++i) {
            const zt_Report& report = pendingReports()[i];
            EXPECT_EQ(report.className, c.reports[i].className);
            EXPECT_EQ(report.methodName, c.reports[i].methodName);
            EXPECT_EQ(report.code, c.reports[i].code);
            EXPECT_EQ(report.message, c.reports[i].message);
            // In the last row this holds for two reports, the inner one of zt_UniStr and then the
            // outer one of zt_TextImage.
            EXPECT_EQ(report.file, c.file);
        }
    }
    // Reports filed after a read name no file.
    clearReports();
    // Filed outside a reader, so a file name left over from the last row would show up in it.
    reportMessage("later");
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().file, "");
}

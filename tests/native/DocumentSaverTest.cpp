/*
 * Checks how a downloaded document is written into a folder the user picks. DocumentSaver reduces
 * the suggested name to a plain file name, asks the picker for a folder, writes the bytes under a
 * name that is still free and reports the path, or nothing, through a callback. A scripted picker
 * stands in for the dialog and a faulty file system makes single calls fail. Many cases compare
 * the full list of names in the folder, so a leftover temporary file fails them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FaultyFileSystem.h"
#include "TempDirectory.h"
#include "native/DocumentSaver.h"

namespace vorn {
namespace {

// A file that cannot be opened reads as an empty text, so comparing with a non-empty text also
// proves that the file is there.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Sorted because a directory is listed in no particular order. Names starting with a dot are
// included, so a hidden temporary file would show up too.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DocumentSaverTest, TheSuggestedNameIsCutToASafeBaseName) {
    struct Row {
        std::string suggested;
        std::string saved;
    };
    // Only the part after the last "/" counts. If that part is empty, "." or "..", or holds a
    // backslash or a control character, the whole name is replaced by "download" and not repaired:
    // "dir/" leaves nothing and "a/.." leaves "..". The explicit length of 5 keeps the zero byte
    // inside the text, which would otherwise end at "nul". Blanks, brackets and UTF-8 letters pass
    // unchanged.
    const std::vector<Row> rows = {
        {"ok.pdf", "ok.pdf"},
        {"../x", "x"},
        {"/abs", "abs"},
        {"a/b", "b"},
        {"../../etc/passwd", "passwd"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"dir/", "download"},
        {"a/..", "download"},
        {"a\\b.txt", "download"},
        {std::string("line\nbreak.txt"), "download"},
        {std::string("nul\0x", 5), "download"},
        {"tab\tname", "download"},
        {"report 2024 (final).pdf", "report 2024 (final).pdf"},
        {"r\xC3\xA9sum\xC3\xA9.pdf", "r\xC3\xA9sum\xC3\xA9.pdf"},
    };
    for (const auto& row : rows) {
        // Adds the suggested name to a failure message, since the rows share one check.
        SCOPED_TRACE(row.suggested);
        EXPECT_EQ(DocumentSaver::safeName(row.suggested), row.saved);
    }
}

TEST(DocumentSaverTest, TheFileLandsInThePickedFolderUnderItsSafeName) {
    test::TempDirectory dir;
    auto picker = std::make_shared<ScriptedFolderPicker>(dir.path());
    DocumentSaver saver(picker);
    std::optional<std::string> saved;
    // With the scripted picker the callback has run by the time save returns, so the result can be
    // checked on the next line and the lambda may capture a local by reference.
    saver.save("../../evil.sh", bytesOf("#!/bin/sh\n"), [&](std::optional<std::string> path) { saved = path; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (std::filesystem::path(dir.path()) / "evil.sh").string());
    // The picker is shown the reduced name, so what the user sees is what gets written.
    EXPECT_EQ(picker->lastName(), "evil.sh");
    EXPECT_EQ(readFile(std::filesystem::path(dir.path()) / "evil.sh"), "#!/bin/sh\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"evil.sh"});  // no temporary file left
    // Looks one level above the folder, where the file would land if one "../" of the suggested
    // name had been kept.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "evil.sh"));
}

TEST(DocumentSaverTest, AnExistingFileOfThatNameStaysAndTheNewOneTakesAFreeName) {
    test::TempDirectory dir;
    const std::filesystem::path folder(dir.path());
    writeFile(folder / "ok.pdf", "the older, longer content");
    writeFile(folder / "ok (1).pdf", "another one");
    DocumentSaver saver(std::make_shared<ScriptedFolderPicker>(dir.path()));
    std::optional<std::string> saved;
    // "ok.pdf" and "ok (1).pdf" are both taken, so the first free number is 2. The older file is
    // longer than the new content, so writing over it in part would show as well.
    saver.save("ok.pdf", bytesOf("new"), [&](std::optional<std::string> path) { saved = path; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (folder / "ok (2).pdf").string());
    EXPECT_EQ(readFile(folder / "ok.pdf"), "the older, longer content");
    EXPECT_EQ(readFile(folder / "ok (1).pdf"), "another one");
    EXPECT_EQ(readFile(folder / "ok (2).pdf"), "new");
    // The numbered names come first because a blank sorts before a dot.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"ok (1).pdf", "ok (2).pdf", "ok.pdf"}));
}

TEST(DocumentSaverTest, ANumberedNameGoesBeforeTheExtension) {
    struct Row {
        const char* name;
        int number;
        const char* numbered;
    };
    // Number 0 means the name itself. The number goes before the last dot, so "archive.tar.gz"
    // becomes "archive.tar (2).gz". A dot at the very start begins no extension: ".profile" gets
    // its number at the end.
    for (const Row& row : {Row{"report.pdf", 0, "report.pdf"}, Row{"report.pdf", 1, "report (1).pdf"},
                           Row{"archive.tar.gz", 2, "archive.tar (2).gz"}, Row{"README", 3, "README (3)"},
                           Row{".profile", 1, ".profile (1)"}, Row{"a.b c", 12, "a (12).b c"}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DocumentSaver::numberedName(row.name, row.number), row.numbered);
    }
}

TEST(DocumentSaverTest, ALinkThatHasTheNameIsNeitherFollowedNorReplaced) {
    test::TempDirectory dir;
    const std::filesystem::path folder(dir.path());
    // The link's target lies beside the temporary directory and not in it, so the test has to
    // remove it itself at the end.
    const std::filesystem::path victim = folder.string() + "-victim";
    writeFile(victim, "kept");
    std::filesystem::create_symlink(victim, folder / "ok.pdf");
    DocumentSaver saver(std::make_shared<ScriptedFolderPicker>(dir.path()));
    std::optional<std::string> saved;
    saver.save("ok.pdf", bytesOf("new"), [&](std::optional<std::string> path) { saved = path; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (folder / "ok (1).pdf").string());
    // is_symlink looks at the link and not at its target. Together with the untouched content of
    // the target, it shows that the link was neither replaced nor written through.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "ok.pdf"));
    EXPECT_EQ(readFile(victim), "kept");
    std::filesystem::remove(victim);
}

TEST(DocumentSaverTest, AFailedWriteLeavesTheOlderFileWhole) {
    using Call = test::FaultyFileSystem::Call;
    struct Fault {
        const char* name;
        Call call;
        int error;
    };
    // One fault for each step of the write, from opening the file to renaming it into place.
    // Wherever it stops, the outcome must be the same: the callback reports nothing, the old file
    // keeps its content and no other name appears in the folder.
    for (const Fault& fault : {Fault{"write", Call::Write, ENOSPC}, Fault{"fsync", Call::Fsync, EIO},
                               Fault{"close", Call::Close, EIO}, Fault{"rename", Call::Rename, EACCES},
                               Fault{"open", Call::Open, EACCES}}) {
        SCOPED_TRACE(fault.name);
        test::TempDirectory dir;
        writeFile(std::filesystem::path(dir.path()) / "ok.pdf", "old content");
        auto files = std::make_shared<test::FaultyFileSystem>();
        files->failCall(fault.call, fault.error);
        DocumentSaver saver(std::make_shared<ScriptedFolderPicker>(dir.path()), files);
        // Needed beside saved, which starts out empty: without this flag a callback that never ran
        // would look just like a reported failure.
        bool called = false;
        std::optional<std::string> saved;
        saver.save("ok.pdf", bytesOf("new content that never fully arrives"), [&](std::optional<std::string> path) {
            called = true;
            saved = path;
        });
        EXPECT_TRUE(called);
        EXPECT_FALSE(saved);
        EXPECT_EQ(readFile(std::filesystem::path(dir.path()) / "ok.pdf"), "old content");
        // A single name also rules out a partly written "ok (1).pdf", which would be the next free
        // name here.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"ok.pdf"});
    }
}

TEST(DocumentSaverTest, AWriteCutShortByAFullDiscLeavesTheOlderFileWhole) {
    test::TempDirectory dir;
    writeFile(std::filesystem::path(dir.path()) / "ok.pdf", "old content");
    auto files = std::make_shared<test::FaultyFileSystem>();
    files->limitWrites(4);
    DocumentSaver saver(std::make_shared<ScriptedFolderPicker>(dir.path()), files);
    // Starts with a value, so finding it empty afterwards proves that the callback ran and
    // reported a failure.
    std::optional<std::string> saved = "unset";
    saver.save("ok.pdf", bytesOf("a long new content"), [&](std::optional<std::string> path) { saved = path; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(std::filesystem::path(dir.path()) / "ok.pdf"), "old content");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"ok.pdf"});
}

TEST(DocumentSaverTest, ACancelledPickerWritesNothing) {
    test::TempDirectory dir;
    // An empty answer stands for a user who closed the dialog. The callback still has to run, or
    // the caller would wait for a result that never comes.
    auto picker = std::make_shared<ScriptedFolderPicker>(std::nullopt);
    DocumentSaver saver(picker);
    bool called = false;
    std::optional<std::string> saved = "unset";
    saver.save("ok.pdf", bytesOf("data"), [&](std::optional<std::string> path) {
        called = true;
        saved = path;
    });
    EXPECT_EQ(picker->requests(), 1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(DocumentSaverTest, AFailedDownloadAsksForNoFolder) {
    test::TempDirectory dir;
    auto picker = std::make_shared<ScriptedFolderPicker>(dir.path());
    DocumentSaver saver(picker);
    std::optional<std::string> saved = "unset";
    // No bytes means the download failed: the failure is reported at once and no dialog opens. The
    // same picker then serves a good download, so its count going from 0 to 1 shows that only the
    // second call asked for a folder.
    saver.saveDownload("ok.pdf", std::nullopt, [&](std::optional<std::string> path) { saved = path; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(picker->requests(), 0);
    saver.saveDownload("ok.pdf", bytesOf("pdf"), [&](std::optional<std::string> path) { saved = path; });
    EXPECT_EQ(picker->requests(), 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readFile(*saved), "pdf");
}

TEST(DocumentSaverTest, AnEmptyDownloadIsSavedAsAnEmptyFile) {
    test::TempDirectory dir;
    DocumentSaver saver(std::make_shared<ScriptedFolderPicker>(dir.path()));
    std::optional<std::string> saved;
    // Empty content is not the same as no content: it is a finished document of zero bytes and
    // must leave a file behind.
    saver.save("empty.txt", Bytes{}, [&](std::optional<std::string> path) { saved = path; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::filesystem::file_size(*saved), 0u);
}

}  // namespace
}  // namespace vorn

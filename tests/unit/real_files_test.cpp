#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform_error.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_paths.h"

namespace telomira {
namespace {

class RealFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/telomira-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& name : names()) ::unlink((dir_ + "/" + name).c_str());
        ::rmdir(dir_.c_str());
    }

    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    void put(const std::string& name, const std::string& content) const {
        std::ofstream(at(name), std::ios::binary) << content;
    }
    std::string contentOf(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Every name in the directory: shows stray temporary files too.
    std::set<std::string> names() const {
        std::set<std::string> found;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") found.insert(e->d_name);
            ::closedir(d);
        }
        return found;
    }

    std::string dir_;
    RealFiles files;
};

TEST_F(RealFilesTest, AnySpellingOfTheNameFindsTheOneFile) {
    put("TL_NMBRS.DAT", "old\r\n");
    ::chmod(at("TL_NMBRS.DAT").c_str(), 0640);
    EXPECT_EQ(files.readFile(at("TL_Nmbrs.dat"), 1000), "old\r\n");

    files.replaceFile(at("tl_nmbrs.dat"), "new\r\n");
    files.appendFile(at("Tl_NmBrs.Dat"), "more\r\n");
    // Still one file, under its own spelling and mode, and no temporary left.
    EXPECT_EQ(names(), std::set<std::string>{"TL_NMBRS.DAT"});
    EXPECT_EQ(contentOf("TL_NMBRS.DAT"), "new\r\nmore\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(at("TL_NMBRS.DAT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A save killed before its rename leaves a temporary file; the next save
// of the same file removes an old one, but not one that may belong to a
// save in progress, nor the temporaries of other files.
// The callers file is watched by this stamp: any write, a replacement by
// rename (also of a file with the same modification time and size) or a
// change of mode changes it, whatever spelling names the file.
TEST_F(RealFilesTest, TheModifiedStampChangesWithEveryWriteAndIsMissingWithTheFile) {
    EXPECT_EQ(files.modifiedStamp(at("callers.txt")), std::nullopt);
    put("callers.txt", "ignore 800*\n");
    const auto first = files.modifiedStamp(at("CALLERS.TXT"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 12);
    files.appendFile(at("callers.txt"), "page *\n");
    const auto appended = files.modifiedStamp(at("callers.txt"));
    ASSERT_TRUE(appended.has_value());
    EXPECT_NE(appended, first);
    // A copy that keeps the time and the size, moved into place.
    const struct timespec past[2] = {{1000, 0}, {1000, 0}};
    put("callers.new", "ignore 900*\npage *\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, at("callers.new").c_str(), past, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, at("callers.txt").c_str(), past, 0), 0);
    const auto before = files.modifiedStamp(at("callers.txt"));
    ASSERT_EQ(::rename(at("callers.new").c_str(), at("callers.txt").c_str()), 0);
    EXPECT_NE(files.modifiedStamp(at("callers.txt")), before);
}

TEST_F(RealFilesTest, ASaveRemovesTheStaleTemporariesOfItsFile) {
    put("TL_STNGS.dat", "old\r\n");
    put(".TL_STNGS.dat.a1B2c3", "half");
    put(".TL_STNGS.dat.x9Y8z7", "half");
    put(".TL_RMNDR.DAT.q1W2e3", "half");
    const struct timeval longAgo[2] = {{1000, 0}, {1000, 0}};
    for (const char* stale : {".TL_STNGS.dat.a1B2c3", ".TL_RMNDR.DAT.q1W2e3"})
        ASSERT_EQ(::utimes(at(stale).c_str(), longAgo), 0);
    files.replaceFile(at("TL_STNGS.dat"), "new\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", ".TL_STNGS.dat.x9Y8z7", ".TL_RMNDR.DAT.q1W2e3"}));
    EXPECT_EQ(contentOf("TL_STNGS.dat"), "new\r\n");
}

TEST_F(RealFilesTest, NewFilesGetTheSpellingAskedFor) {
    files.replaceFile(at("TL_STNGS.dat"), "settings");
    files.appendFile(at("TL_LOG.DAT"), "line 1\r\n");
    files.appendFile(at("tl_log.dat"), "line 2\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", "TL_LOG.DAT"}));
    EXPECT_EQ(contentOf("TL_STNGS.dat"), "settings");
    EXPECT_EQ(contentOf("TL_LOG.DAT"), "line 1\r\nline 2\r\n");
}

TEST_F(RealFilesTest, OfSeveralSpellingsTheExactOneWinsThenTheFirst) {
    put("tl_log.dat", "lower");
    put("TL_LOG.DAT", "upper");
    EXPECT_EQ(files.readFile(at("tl_log.dat"), 100), "lower");
    EXPECT_EQ(files.readFile(at("TL_LOG.DAT"), 100), "upper");
    EXPECT_EQ(files.readFile(at("Tl_Log.Dat"), 100), "upper");
}

TEST_F(RealFilesTest, ReadingIsBoundedAndAMissingFileIsNothing) {
    EXPECT_EQ(files.readFile(at("TL_RMNDR.DAT"), 100), std::nullopt);
    EXPECT_EQ(files.readFile(at("no-such-dir/TL_RMNDR.DAT"), 100), std::nullopt);
    put("BIG.DAT", std::string(10000, 'x'));
    EXPECT_EQ(files.readFile(at("big.dat"), 5000)->size(), 5000u);
    EXPECT_EQ(files.readFile(at("big.dat"), 20000)->size(), 10000u);
    ::mkdir(at("SUB").c_str(), 0755);
    EXPECT_THROW(files.readFile(at("sub"), 100), PlatformError);
    ::rmdir(at("SUB").c_str());
}

TEST_F(RealFilesTest, FilesWithoutADirectoryPartLiveInTheCurrentDirectory) {
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    put("TL_STNGS.DAT", "here");
    std::optional<std::string> read = files.readFile("tl_stngs.dat", 100);
    files.appendFile("Tl_Log.Dat", "x");
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(read, "here");
    EXPECT_EQ(contentOf("Tl_Log.Dat"), "x");
}

TEST_F(RealFilesTest, AFailedWriteNamesTheFileAndCreatesNothing) {
    try {
        files.appendFile(at("LOGS/TL_LOG.DAT"), "line\r\n");
        ADD_FAILURE() << "appended under a missing directory";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("LOGS/TL_LOG.DAT"), std::string::npos) << error.what();
        EXPECT_NE(error.errorNumber(), 0);
    }
    EXPECT_THROW(files.replaceFile(at("LOGS/TL_STNGS.dat"), "x"), PlatformError);
    EXPECT_TRUE(names().empty());
}

// A write that runs out of room (here the file size limit, as on a full
// disk) leaves each file exactly as it was: no half content, no temporary.
TEST_F(RealFilesTest, AWriteThatRunsOutOfRoomLeavesTheOldFiles) {
    put("TL_STNGS.dat", "old settings\r\n");
    put("TL_LOG.DAT", "old log\r\n");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0;
        try {
            files.replaceFile(at("TL_STNGS.dat"), std::string(1000, 's'));
        } catch (const PlatformError&) {
            ++failures;
        }
        try {
            files.appendFile(at("TL_LOG.DAT"), std::string(1000, 'l'));
        } catch (const PlatformError&) {
            ++failures;
        }
        try {
            files.appendFile(at("TL_NEW.DAT"), std::string(1000, 'n'));
        } catch (const PlatformError&) {
            ++failures;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);  // every write reported its failure
    EXPECT_EQ(contentOf("TL_STNGS.dat"), "old settings\r\n");
    EXPECT_EQ(contentOf("TL_LOG.DAT"), "old log\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", "TL_LOG.DAT"}));
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

class RealFilesPaths : public RealFilesTest {
protected:
    void TearDown() override {
        for (const std::string& sub : subdirectories_) {
            if (DIR* d = ::opendir(at(sub).c_str())) {
                while (const dirent* e = ::readdir(d))
                    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                        ::unlink((at(sub) + "/" + e->d_name).c_str());
                ::closedir(d);
            }
            ::rmdir(at(sub).c_str());
        }
        RealFilesTest::TearDown();
    }
    void makeDirectory(const std::string& name) {
        ASSERT_EQ(::mkdir(at(name).c_str(), 0755), 0);
        subdirectories_.insert(subdirectories_.begin(), name);
    }

    std::vector<std::string> subdirectories_;
};

// Every component of a path is matched without regard to case, not only
// the file's own name: a typed "LOGS/" finds the directory "logs/".
TEST_F(RealFilesPaths, EveryComponentIsMatchedWithoutRegardToCase) {
    makeDirectory("logs");
    makeDirectory("logs/Day");
    files.appendFile(at("LOGS/DAY/tl_log.dat"), "line 1\r\n");
    files.appendFile(at("Logs/day/TL_LOG.DAT"), "line 2\r\n");
    EXPECT_EQ(contentOf("logs/Day/tl_log.dat"), "line 1\r\nline 2\r\n");
    files.replaceFile(at("LOGS/SETTINGS.DAT"), "s");
    EXPECT_EQ(files.readFile(at("logs/settings.dat"), 10), "s");
    EXPECT_EQ(names(), (std::set<std::string>{"logs"}));
}

// Names are code page 437 texts; the operating system's are UTF-8.
TEST_F(RealFilesPaths, ANameInCodePage437ReachesTheSystemInUtf8) {
    makeDirectory("log\xC3\xA9");                            // "logé" in UTF-8
    files.appendFile(at("log\x82/TL_LOG.DAT"), "line\r\n");  // é is 0x82 in code page 437
    EXPECT_EQ(contentOf("log\xC3\xA9/TL_LOG.DAT"), "line\r\n");
    files.replaceFile(at("\x90T\x82.DAT"), "x");  // "ÉTé.DAT"
    EXPECT_TRUE(names().contains("\xC3\x89T\xC3\xA9.DAT"));
    EXPECT_EQ(cp437TextToUtf8("a\x82\x9A/"), "a\xC3\xA9\xC3\x9C/");
    ::unlink(at("\xC3\x89T\xC3\xA9.DAT").c_str());
}

// A link stays a link; the file it points to gets the new content, through
// a temporary file beside it (a rename cannot cross into another directory).
TEST_F(RealFilesPaths, ASaveThroughALinkReplacesTheFileItPointsTo) {
    makeDirectory("real");
    put("real/settings", "old");
    ASSERT_EQ(::symlink("real/settings", at("TL_STNGS.dat").c_str()), 0);
    files.replaceFile(at("tl_stngs.dat"), "new");
    struct stat info {};
    ASSERT_EQ(::lstat(at("TL_STNGS.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contentOf("real/settings"), "new");
    EXPECT_EQ(files.readFile(at("TL_STNGS.dat"), 10), "new");
    // A link whose file is missing gets that file.
    ASSERT_EQ(::symlink("real/numbers", at("TL_NMBRS.DAT").c_str()), 0);
    files.replaceFile(at("TL_NMBRS.DAT"), "numbers");
    EXPECT_EQ(contentOf("real/numbers"), "numbers");
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", "TL_NMBRS.DAT", "real"}));
    ::unlink(at("TL_STNGS.dat").c_str());
    ::unlink(at("TL_NMBRS.DAT").c_str());
    ASSERT_EQ(::symlink("loop", at("loop").c_str()), 0);
    EXPECT_THROW(files.replaceFile(at("loop"), "x"), PlatformError);
    ::unlink(at("loop").c_str());
}

// A file of the program's own is never written through a link: a link
// planted under its name is replaced by the file, whether it led to a file
// or nowhere; and a rewrite leaves no other user write access.
TEST_F(RealFilesPaths, AFileOfTheProgramsOwnReplacesALinkAndIsWritableByItsOwnerAlone) {
    makeDirectory("elsewhere");
    put("elsewhere/precious", "precious");
    ASSERT_EQ(::symlink("elsewhere/precious", at(".telomira.status").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere/made", at(".telomira.pending").c_str()), 0);
    files.replaceOwnFile(at(".telomira.status"), "status");
    files.replaceOwnFile(at(".telomira.pending"), "pending");
    for (const char* name : {".telomira.status", ".telomira.pending"}) {
        struct stat info {};
        ASSERT_EQ(::lstat(at(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    }
    EXPECT_EQ(contentOf("elsewhere/precious"), "precious");
    EXPECT_EQ(contentOf(".telomira.pending"), "pending");
    EXPECT_EQ(::access(at("elsewhere/made").c_str(), F_OK), -1) << "the link's target was made";

    ASSERT_EQ(::chmod(at(".telomira.pending").c_str(), 0666), 0);
    files.replaceOwnFile(at(".telomira.pending"), "again");
    struct stat info {};
    ASSERT_EQ(::stat(at(".telomira.pending").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    makeDirectory(".telomira.odd");
    EXPECT_THROW(files.replaceOwnFile(at(".telomira.odd"), "x"), PlatformError);
    ::unlink(at(".telomira.status").c_str());
    ::unlink(at(".telomira.pending").c_str());
}

// A FIFO (or a directory) under a data file's name or the log's is refused
// at once: nothing waits for a writer or a reader, and nothing replaces it.
TEST_F(RealFilesPaths, AFifoIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(at("TL_STNGS.dat").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(at("TL_LOG.DAT").c_str(), 0644), 0);
    try {
        files.readFile(at("TL_STNGS.dat"), 100);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.reason(), "not a regular file");
    }
    EXPECT_THROW(files.replaceFile(at("TL_STNGS.dat"), "x"), PlatformError);
    EXPECT_THROW(files.appendFile(at("TL_LOG.DAT"), "line\r\n"), PlatformError);
    EXPECT_EQ(files.readFileEnd(at("TL_LOG.DAT"), 2), "");
    makeDirectory("TL_RMNDR.DAT");
    EXPECT_THROW(files.replaceFile(at("TL_RMNDR.DAT"), "x"), PlatformError);
    struct stat info {};
    ASSERT_EQ(::stat(at("TL_STNGS.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", "TL_LOG.DAT", "TL_RMNDR.DAT"}));
}

TEST_F(RealFilesPaths, TheEndOfAFileIsReadFromItsEnd) {
    put("TL_LOG.DAT", std::string(10000, 'x') + "P1\t");
    EXPECT_EQ(files.readFileEnd(at("tl_log.dat"), 2), "1\t");
    EXPECT_EQ(files.readFileEnd(at("tl_log.dat"), 3), "P1\t");
    put("SHORT", "a");
    EXPECT_EQ(files.readFileEnd(at("SHORT"), 2), "a");
    EXPECT_EQ(files.readFileEnd(at("MISSING"), 2), "");
}

// Runs the body in a child process without root's power over every file:
// as the user nobody when the tests run as root. Returns the child's exit
// status, which the body sets to 0 when all went as expected.
int withoutPrivileges(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A file without read permission exists: the read fails with the reason,
// it is not taken for a missing one. A file without write permission is
// not replaced, though the directory would allow the rename.
TEST_F(RealFilesPaths, PermissionsAreRespected) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    put("TL_STNGS.dat", "settings");
    put("TL_NMBRS.DAT", "numbers");
    ASSERT_EQ(::chmod(at("TL_STNGS.dat").c_str(), 0222), 0);
    ASSERT_EQ(::chmod(at("TL_NMBRS.DAT").c_str(), 0444), 0);
    const int status = withoutPrivileges([&] {
        int failed = 0;
        try {
            files.readFile(at("TL_STNGS.dat"), 100);
            failed |= 1;
        } catch (const PlatformError& error) {
            if (error.errorNumber() != EACCES) failed |= 2;
        }
        try {
            files.replaceFile(at("TL_NMBRS.DAT"), "new");
            failed |= 4;
        } catch (const PlatformError& error) {
            if (error.errorNumber() != EACCES) failed |= 8;
        }
        return failed;
    });
    EXPECT_EQ(status, 0) << "1: read, 2: its error, 4: replaced, 8: its error";
    EXPECT_EQ(contentOf("TL_NMBRS.DAT"), "numbers");
    EXPECT_EQ(names(), (std::set<std::string>{"TL_STNGS.dat", "TL_NMBRS.DAT"}));
}

// One program at a time in a directory: the lock is held until the files
// go away and the refusal names the directory. The query from outside sees
// it while it is held and takes none that would refuse a start; a lock on
// the directory itself, which any reader could take, neither keeps a start
// out nor counts as a program running. The lock file lets no one else in.
TEST_F(RealFilesPaths, TheDirectoryLockKeepsASecondProgramOut) {
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    const mode_t mask = ::umask(022);
    std::string refusal;
    bool seenLocked = false, seenFree = true, secondLockedAfterTheFirstWent = false, flockedSeenFree = false;
    {
        const int directoryFd = ::open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(::flock(directoryFd, LOCK_EX), 0);
        flockedSeenFree = !directoryLockedByAnother(dir_);
        auto first = std::make_unique<RealFiles>();
        first->lockDirectory();
        first->lockDirectory();  // again: still held, no refusal by itself
        ::close(directoryFd);
        seenLocked = directoryLockedByAnother(dir_);
        RealFiles second;
        try {
            second.lockDirectory();
        } catch (const DirectoryInUse& error) {
            refusal = error.what();
        }
        first.reset();
        seenFree = !directoryLockedByAnother(dir_);
        try {
            second.lockDirectory();
            secondLockedAfterTheFirstWent = true;
        } catch (const DirectoryInUse&) {}
    }
    ::umask(mask);
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    EXPECT_TRUE(flockedSeenFree);
    EXPECT_EQ(refusal, "another Telomira is running in " + dir_);
    EXPECT_TRUE(seenLocked);
    EXPECT_TRUE(seenFree);
    EXPECT_TRUE(secondLockedAfterTheFirstWent);
    EXPECT_EQ(names(), std::set<std::string>{".telomira.lock"});
    struct stat info {};
    ASSERT_EQ(::stat(at(".telomira.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable or writable by others, it would let them take the lock";
    EXPECT_FALSE(directoryLockedByAnother(dir_ + "/missing"));
}

// A link under the lock file's name is refused and named, not followed.
TEST_F(RealFilesPaths, ALinkUnderTheLockFilesNameIsRefused) {
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere", ".telomira.lock"), 0);
    std::string refusal;
    try {
        RealFiles().lockDirectory();
    } catch (const PlatformError& error) {
        refusal = error.what();
    }
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(refusal, "cannot lock " + dir_ + "/.telomira.lock: it is a symbolic link");
    EXPECT_EQ(names(), std::set<std::string>{".telomira.lock"});
}

}  // namespace
}  // namespace telomira

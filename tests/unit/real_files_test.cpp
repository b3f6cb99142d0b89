#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/platform_error.h"
#include "platform/linux/real_files.h"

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

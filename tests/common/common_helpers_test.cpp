/*
 * Runs four helpers against the real system: shell quoting through /bin/sh, atomic file
 * replacement in a temporary folder, password hashing, and posting work to the GUI thread. The
 * file tests judge by what is left on disk as well as by the exception. The GUI test depends on
 * order: the worker is joined first, then one processEvents call runs the queued lambdas, which
 * write to locals of the test.
 */
#include "common/atomic_file.h"
#include "common/gui_post.h"
#include "common/password_hash.h"
#include "common/shell_quote.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <QDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

using pendant::test::TempDir;

// Each value makes a round trip through a real shell, so the check holds for whatever quoting
// style is used: "$(touch /tmp/p)" must come back as that very text, not as the empty output of a
// command.
TEST(ShellQuote, HostileValuesReachTheCommandAsOneUnchangedArgument) {
    const std::vector<std::string> values = {"plain", "with blank",  "it's", "a;rm -rf x", "$(touch /tmp/p)",
                                             "`id`",  "line\nbreak", "",     "'''",        "back\\slash\"q",
                                             "*?[a]", "-n"};
    for (const auto& value : values) {
        QProcess sh;
        // printf %s prints its argument verbatim; anything the shell interpreted would differ.
        sh.start("/bin/sh", {"-c", QString::fromStdString("printf %s " + pendant::shell_quote(value))});
        ASSERT_TRUE(sh.waitForFinished(5000));
        EXPECT_EQ(sh.readAllStandardOutput().toStdString(), value);
    }
}

TEST(AtomicFile, ReplacesContentAndLeavesOldFileOnFailure) {
    TempDir dir;
    const QString path = dir.file("memo.txt");
    pendant::write_file_atomically(path, "first\n");
    pendant::write_file_atomically(path, "second\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "second\n");
    f.close();

    // A folder we cannot write into: the old file must survive and the error must name it.
    ::chmod(dir.path().toLocal8Bit().constData(), 0500);
    // Root is not held back by folder permissions, so the refusal can only be provoked as another
    // user.
    if (::geteuid() != 0) {
        try {
            pendant::write_file_atomically(path, "third\n");
            ADD_FAILURE() << "write into a read-only folder succeeded";
        } catch (const pendant::FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find("memo.txt"), std::string::npos);
        }
    }
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    // Opening by name again reads whichever file bears the name now, so a replacement by the
    // refused write would show here.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "second\n");
}

TEST(AtomicFile, MissingFolderIsAnError) {
    EXPECT_THROW(pendant::write_file_atomically("/nonexistent-folder/x.txt", "x"), pendant::FileWriteError);
}

// The rename would put a plain file in place of whatever the path names: each such target is
// refused with what it is, and stays as it was.
TEST(AtomicFile, RefusesEveryTargetThatIsNoPlainFile) {
    // The text in what doubles as the end of the expected error message, so it must match the
    // helper's wording exactly.
    struct Case {
        const char* what;
        std::function<int(const QByteArray&)> make;  // 0 when made
    };
    const Case cases[] = {
        {"a named pipe (FIFO)", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600); }},
        {"a character device",
         [](const QByteArray& p) { return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)); }},
        {"a symbolic link", [](const QByteArray& p) { return ::symlink("elsewhere", p.constData()); }},
        {"a folder", [](const QByteArray& p) { return ::mkdir(p.constData(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString path = dir.file("target");
        if (c.make(QFile::encodeName(path)) != 0) continue;  // a device needs root
        // lstat looks at the entry itself; the link points to "elsewhere", which does not exist,
        // so stat would fail on it.
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        // The write and the check without a write must both refuse, with the same wording.
        for (const auto& write : std::vector<std::function<void()>>{
                 [&] { pendant::write_file_atomically(path, "new\n"); }, [&] { pendant::require_replaceable(path); }}) {
            try {
                write();
                ADD_FAILURE() << "written over " << c.what;
            } catch (const pendant::FileWriteError& e) {
                EXPECT_NE(std::string(e.what()).find(path.toStdString() + ": it is " + c.what), std::string::npos)
                    << e.what();
            }
        }
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        // A rename over the target would leave another inode under the name, even if the new entry
        // looked alike.
        EXPECT_EQ(after.st_ino, before.st_ino);
        // Nothing may be left beside the target, such as a temporary file. Hidden shows dot files,
        // and System is needed for pipes, devices and broken links to be listed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"target"});
    }
}

TEST(AtomicFile, AReplacedFileKeepsItsMode) {
    TempDir dir;
    const QString path = dir.file("pendant.ini");
    pendant::write_file_atomically(path, "first\n");
    // 0604 is an unlikely result of a umask or of a private temporary file, so finding it later
    // means it was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    pendant::write_file_atomically(path, "second\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(PasswordHash, MatchesOnlyTheSamePassword) {
    const QString stored = pendant::hash_password("s3cret pass");
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(pendant::password_matches("s3cret pass", stored));
    EXPECT_FALSE(pendant::password_matches("s3cret Pass", stored));
    EXPECT_FALSE(pendant::password_matches("", stored));
    EXPECT_NE(stored, pendant::hash_password("s3cret pass"));  // salted
    // Malformed stored texts must give a plain false, without throwing: a null string, one without
    // fields, a count that is no number, and another scheme.
    for (const QString& bad : {QString(), QString("plain"), QString("pbkdf2-sha256$x$00$00"), QString("md5$1$00$00")}) {
        EXPECT_FALSE(pendant::password_matches("", bad)) << bad.toStdString();
    }
}

TEST(GuiPost, WorkFromThreadsRunsInTheGuiThreadInPostingOrder) {
    std::vector<int> order;
    const auto gui_thread = std::this_thread::get_id();
    bool all_in_gui = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // i is copied because the lambda runs after the loop has moved on; order and
            // all_in_gui need no lock, as only the GUI thread touches them once the worker runs.
            pendant::post_to_gui([&, i] {
                all_in_gui = all_in_gui && std::this_thread::get_id() == gui_thread;
                order.push_back(i);
            });
        }
        pendant::post_to_gui([] { throw std::runtime_error("a failing post must not stop the others"); });
        pendant::post_to_gui([&] { order.push_back(100); });
    });
    worker.join();
    QCoreApplication::processEvents();
    // 102 posts give 101 entries, 0 to 100: the throwing one adds none, and 100 was posted after
    // it.
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(all_in_gui);
}

}  // namespace

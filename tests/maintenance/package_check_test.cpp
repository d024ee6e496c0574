// The trust check of a pendant package from the update stick: only a regular .deb below the
// update folder, signed with the update key and named as the pendant's own package, passes.
#include "maintenance/package_check.h"
#include "tests/maintenance/package_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stop_token>

namespace {

using namespace pendant;
using namespace pendant::test;

// Gives each test a temporary folder of its own with a "stick" inside, while two signing keys are
// shared by the whole suite. The maker's public key is the trusted one; the stranger's signatures
// are well formed but made with a key outside that keyring.
class PackageCheck : public ::testing::Test {
protected:
    // Each key costs several runs of gpg, so the keys are made once for the suite; the tests only
    // sign with them.
    static void SetUpTestSuite() {
        maker = new TestKey(QStringLiteral("Pendant Maker"));
        stranger = new TestKey(QStringLiteral("Someone Else"));
    }
    // The deletion matters beyond memory: the destructor of a key also ends the gpg-agent started
    // for its private home.
    static void TearDownTestSuite() {
        delete maker;
        delete stranger;
    }

    // The stick is a folder below the temporary one, which leaves room beside it for files that
    // lie outside the update folder.
    QString stick_file(const QString& name) const { return dir.file(QStringLiteral("stick/") + name); }
    PackageTrust trust() const { return {dir.file(QStringLiteral("stick")), maker->keyring(), pendant_package_name()}; }

    static TestKey* maker;
    static TestKey* stranger;
    TempDir dir;
};

TestKey* PackageCheck::maker = nullptr;
TestKey* PackageCheck::stranger = nullptr;

TEST_F(PackageCheck, SignedPendantPackageIsCopiedAndPasses) {
    const QString deb = stick_file(QStringLiteral("new pendant 1.0.5.deb"));
    make_deb(deb, pendant_package_name());
    // Signing comes after building because the signature covers the bytes of the finished file; it
    // is written beside the package as <deb>.sig.
    maker->sign(deb);
    const auto verified = verify_update_package(deb, trust());
    // The private copy keeps the name (blanks included) and the content.
    EXPECT_TRUE(verified->path().endsWith(QStringLiteral("/new pendant 1.0.5.deb")));
    // The result is a copy elsewhere, so a later change on the stick does not reach the file that
    // was checked.
    EXPECT_NE(verified->path(), deb);
    EXPECT_EQ(read_text(verified->path()), read_text(deb));
}

TEST_F(PackageCheck, RefusesWhatIsNotTheSignedPendantPackage) {
    struct Case {
        const char* what;
        // Run in the loop below, not when the table is built, so each case creates its files just
        // before its own check.
        std::function<QString()> prepare;  // returns the chosen path
        const char* reason;                // part of the refusal text
    };
    const Case cases[] = {
        {"unsigned",
         [&] {
             const QString deb = stick_file(QStringLiteral("unsigned.deb"));
             make_deb(deb, pendant_package_name());
             return deb;
         },
         "signature"},
        {"signed by another key",
         [&] {
             // The signature is there and intact, which separates this case from the unsigned one:
             // only the key is wrong.
             const QString deb = stick_file(QStringLiteral("stranger.deb"));
             make_deb(deb, pendant_package_name());
             stranger->sign(deb);
             return deb;
         },
         "does not verify"},
        {"signature of another file",
         [&] {
             const QString deb = stick_file(QStringLiteral("swapped.deb"));
             make_deb(deb, pendant_package_name());
             maker->sign(deb);
             // Building again replaces the package but leaves the .sig of the first build beside
             // it, so the signature no longer fits the content.
             make_deb(deb, QStringLiteral("evil-tool"));  // replaced after signing
             return deb;
         },
         "does not verify"},
        {"foreign package",
         [&] {
             // Properly signed by the maker, so the package name is the only ground left for
             // refusing it, and the text must say which name was found.
             const QString deb = stick_file(QStringLiteral("foreign.deb"));
             make_deb(deb, QStringLiteral("evil-tool"));
             maker->sign(deb);
             return deb;
         },
         "evil-tool"},
        {"outside the update folder",
         [&] {
             // Name and signature are both right; the place alone must lead to the refusal.
             const QString deb = dir.file(QStringLiteral("elsewhere/pendant.deb"));
             make_deb(deb, pendant_package_name());
             maker->sign(deb);
             return deb;
         },
         "not on the update stick"},
        {"a link to a package",
         [&] {
             // The target is a good package on the stick, and its signature is copied under the
             // name of the link. Without that copy the missing signature could be the reason, and
             // the link would go untested.
             const QString deb = stick_file(QStringLiteral("real.deb"));
             make_deb(deb, pendant_package_name());
             maker->sign(deb);
             QFile::link(deb, stick_file(QStringLiteral("link.deb")));
             QFile::copy(deb + QStringLiteral(".sig"), stick_file(QStringLiteral("link.deb.sig")));
             return stick_file(QStringLiteral("link.deb"));
         },
         "is a link"},
        {"a folder",
         [&] {
             QDir().mkpath(stick_file(QStringLiteral("folder.deb")));
             return stick_file(QStringLiteral("folder.deb"));
         },
         "not a regular file"},
        {"a name taken for an option",
         [&] {
             // A name that begins with a dash can be read as an option by command line tools, so
             // it is refused in spite of a good signature.
             const QString deb = stick_file(QStringLiteral("-pendant.deb"));
             make_deb(deb, pendant_package_name());
             maker->sign(deb);
             return deb;
         },
         "rename it"},
        {"a relative path", [] { return QStringLiteral("stick/pendant.deb"); }, "not a full path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Outside the try block, so that only the check itself can supply the expected refusal.
        const QString chosen = c.prepare();
        try {
            (void)verify_update_package(chosen, trust());
            ADD_FAILURE() << "accepted";
        } catch (const PackageRefused& e) {
            // The reason is compared as well as the type: a package refused on other grounds than
            // its case is about fails the test.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(PackageCheck, MissingUpdateKeyRefusesWithTheFix) {
    const QString deb = stick_file(QStringLiteral("pendant.deb"));
    make_deb(deb, pendant_package_name());
    maker->sign(deb);
    // Differs from the valid trust only in the keyring, so the missing key is the sole cause of
    // the refusal.
    PackageTrust no_key = trust();
    no_key.keyring = dir.file(QStringLiteral("missing.gpg"));
    EXPECT_THROW(
        {
            try {
                (void)verify_update_package(deb, no_key);
            } catch (const PackageRefused& e) {
                EXPECT_NE(std::string(e.what()).find("install the maker's update key"), std::string::npos);
                // Thrown again after the text has been looked at, because EXPECT_THROW has to see
                // the exception leave the block.
                throw;
            }
        },
        PackageRefused);
}

// The page's end stops a check under way: a signed package whose check is asked to stop is
// refused as stopped, its tools killed, and no copy is handed out.
TEST_F(PackageCheck, AStoppedCheckRefusesAndHandsOutNoPackage) {
    const QString deb = stick_file(QStringLiteral("pendant.deb"));
    make_deb(deb, pendant_package_name());
    maker->sign(deb);
    std::stop_source stop;
    // Requested before the check begins, so the outcome does not depend on how fast the tools run.
    stop.request_stop();
    try {
        (void)verify_update_package(deb, trust(), stop.get_token());
        ADD_FAILURE() << "accepted";
    } catch (const PackageRefused& e) {
        EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
    }
    // Without the stop the same package passes.
    EXPECT_NO_THROW((void)verify_update_package(deb, trust()));
}

// Whatever a package path holds, it reaches dpkg as its own last argument, whole and once,
// after the install option; sudo's own options may come before "dpkg".
TEST(InstallerCommand, IsSudoDpkgWithThePathAsOneArgument) {
    EXPECT_EQ(kInstallerProgram, "sudo");
    // Blanks, quotes, a line break and shell commands within a name would be split or carried out
    // by a shell. In an argument list they are plain characters, and the path must come through
    // unchanged.
    const QString paths[] = {
        QStringLiteral("/media/pi/usb/kvp_1.0.5.deb"),     QStringLiteral("/media/pi/my stick/p; rm -rf x.deb"),
        QStringLiteral("/media/pi/usb/$(reboot)`id`.deb"), QStringLiteral("/media/pi/usb/it's \"quoted\".deb"),
        QStringLiteral("/media/pi/usb/two\nlines.deb"),    QStringLiteral("/media/pi/usb/dpkg -i.deb"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QStringList args = installer_arguments(path);
        ASSERT_FALSE(args.isEmpty());
        EXPECT_EQ(args.last(), path);
        EXPECT_EQ(args.count(path), 1);
        // count() finds only arguments equal to the path. This loop also finds it inside a longer
        // one, such as a whole command line meant for a shell.
        for (int i = 0; i + 1 < args.size(); ++i) EXPECT_FALSE(args[i].contains(path)) << args[i].toStdString();
        const int dpkg = args.indexOf(QStringLiteral("dpkg"));
        ASSERT_GE(dpkg, 0) << "no dpkg among the arguments";
        // The search begins at "dpkg", so an -i among sudo's own options does not count. For -n,
        // dpkg, -i and the path, dpkg is at 1 and -i at 2, which is below the last index 3.
        const int install = args.indexOf(QStringLiteral("-i"), dpkg);
        EXPECT_TRUE(install > dpkg && install < args.size() - 1) << "no -i between dpkg and the path";
    }
}

}  // namespace

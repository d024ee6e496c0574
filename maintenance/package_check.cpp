#include "maintenance/package_check.h"

#include "common/app_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace pendant {
namespace {

constexpr int kToolTimeoutMs = 60000;
// How soon a running tool sees a stop request.
constexpr int kStopCheckMs = 50;

struct ToolRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs a local tool with an argument list (never a shell line) and waits for it, in slices so a
// stop request ends it at once (the tool is killed).
ToolRun run_tool(const QString& program, const QStringList& arguments, std::stop_token stop) {
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForStarted(kToolTimeoutMs)) {
        throw PackageRefused(QStringLiteral("%1 cannot be started (%2): install it on the pendant")
                                 .arg(program, process.errorString())
                                 .toStdString());
    }
    QElapsedTimer running;
    running.start();
    while (process.state() != QProcess::NotRunning) {
        const bool stopped = stop.stop_requested();
        if (stopped || running.elapsed() > kToolTimeoutMs) {
            process.kill();
            process.waitForFinished(1000);
            if (stopped) throw PackageRefused(QStringLiteral("The package check was stopped").toStdString());
            throw PackageRefused(
                QStringLiteral("%1 did not finish within %2 s").arg(program).arg(kToolTimeoutMs / 1000).toStdString());
        }
        process.waitForFinished(kStopCheckMs);
    }
    ToolRun run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

[[noreturn]] void refuse(const QString& reason) { throw PackageRefused(reason.toStdString()); }

// A name the installer and the logs can carry as it is: printable, not taken for an option.
bool is_safe_file_name(const QString& name) {
    // A leading dot also rules out hidden files. Spaces pass, as they count as printable, but a
    // line break does not, nor does a character stored as a surrogate pair, since each half is
    // tested alone.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name) {
        if (!c.isPrint()) return false;
    }
    return true;
}

// A regular file that is not a link (a link could point anywhere once checked).
void require_plain_file(const QFileInfo& info, const QString& what) {
    if (info.isSymLink())
        refuse(QStringLiteral("%1 %2 is a link: copy the file itself onto the stick").arg(what, info.filePath()));
    if (!info.exists()) refuse(QStringLiteral("%1 %2 does not exist").arg(what, info.filePath()));
    if (!info.isFile()) refuse(QStringLiteral("%1 %2 is not a regular file").arg(what, info.filePath()));
}

}  // namespace

QString pendant_package_name() { return QStringLiteral(PENDANT_PACKAGE_NAME); }

QStringList installer_arguments(const QString& package_path) {
    return {QStringLiteral("-n"), QStringLiteral("dpkg"), QStringLiteral("-i"), QStringLiteral("--force-overwrite"),
            package_path};
}

std::unique_ptr<VerifiedPackage> verify_update_package(const QString& chosen, const PackageTrust& trust,
                                                       std::stop_token stop) {
    const QFileInfo package(chosen);
    if (!package.isAbsolute())
        refuse(QStringLiteral("The update file %1 is not a full path: choose it again").arg(chosen));
    require_plain_file(package, QStringLiteral("The update file"));
    if (package.suffix() != QLatin1String("deb"))
        refuse(QStringLiteral("The update file %1 is not a .deb package").arg(chosen));
    if (!is_safe_file_name(package.fileName())) {
        refuse(QStringLiteral("The update file name \"%1\" holds characters the installer cannot take: rename it")
                   .arg(package.fileName()));
    }
    const QString media = QFileInfo(trust.media_folder).canonicalFilePath();
    const QString canonical = package.canonicalFilePath();
    if (media.isEmpty() || !canonical.startsWith(media + QLatin1Char('/'))) {
        refuse(QStringLiteral("The update file %1 is not on the update stick (%2): choose a package there")
                   .arg(chosen, trust.media_folder));
    }
    const QFileInfo signature(chosen + QStringLiteral(".sig"));
    require_plain_file(signature, QStringLiteral("The signature"));
    if (!QFileInfo(trust.keyring).isFile()) {
        refuse(QStringLiteral("No update key at %1: install the maker's update key first").arg(trust.keyring));
    }

    auto verified = std::unique_ptr<VerifiedPackage>(new VerifiedPackage);
    if (!verified->dir_.isValid())
        refuse(QStringLiteral("No private folder for checking the package: ") + verified->dir_.errorString());
    const QDir work(verified->dir_.path());
    verified->path_ = work.filePath(package.fileName());
    const QString signature_copy = work.filePath(QStringLiteral("package.sig"));
    if (!QFile::copy(canonical, verified->path_) || !QFile::copy(signature.canonicalFilePath(), signature_copy)) {
        refuse(QStringLiteral("The update file %1 cannot be read from the stick").arg(chosen));
    }

    // gpgv trusts exactly the keys of the given keyring; its home is the private folder, so no
    // key of the pendant's own account takes part.
    const ToolRun gpgv = run_tool(QStringLiteral("gpgv"),
                                  {QStringLiteral("--homedir"), work.path(), QStringLiteral("--keyring"),
                                   QFileInfo(trust.keyring).absoluteFilePath(), QStringLiteral("--status-fd"),
                                   QStringLiteral("1"), QStringLiteral("--"), signature_copy, verified->path_},
                                  stop);
    if (gpgv.exit_code != 0 || !gpgv.out.contains(QLatin1String("[GNUPG:] VALIDSIG"))) {
        LOG_WARNING("update package {}: signature check failed: {}", chosen.toStdString(),
                    gpgv.err.trimmed().toStdString());
        refuse(QStringLiteral(
                   "The signature of %1 does not verify against the update key: use a package signed by the maker")
                   .arg(package.fileName()));
    }

    const ToolRun field = run_tool(QStringLiteral("dpkg-deb"),
                                   {QStringLiteral("--field"), verified->path_, QStringLiteral("Package")}, stop);
    const QString name = field.out.trimmed();
    if (field.exit_code != 0) refuse(QStringLiteral("%1 is not a readable Debian package").arg(package.fileName()));
    if (name != trust.package_name) {
        refuse(QStringLiteral("%1 is the package \"%2\", not the teach pendant's (%3)")
                   .arg(package.fileName(), name, trust.package_name));
    }
    LOG_INFO("update package {}: signature and package name checked", chosen.toStdString());
    return verified;
}

}  // namespace pendant

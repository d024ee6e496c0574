// Trust check of a pendant package chosen for installing from a removable stick: it must be a
// regular .deb file below the update folder, carry a detached signature (<file>.sig) that
// verifies against the update key with gpgv, and be a package of the pendant itself. The check
// works on a private copy, so the file cannot be swapped between the check and the install.
// Thread rules: any thread but the GUI thread; the checks run local processes and wait for them.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <stop_token>

namespace pendant {

// The operator-readable reason why a package is not installed.
class PackageRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackageTrust {
    QString media_folder;  // packages must lie below this folder (the stick's mount point)
    QString keyring;       // public key file (gpg export) that signs pendant packages
    QString package_name;  // the pendant's own Debian package name
};

// The pendant's own Debian package name (set by the build).
[[nodiscard]] QString pendant_package_name();

// A checked private copy of the package, removed with this object.
class VerifiedPackage {
public:
    [[nodiscard]] const QString& path() const { return path_; }

private:
    friend std::unique_ptr<VerifiedPackage> verify_update_package(const QString&, const PackageTrust&, std::stop_token);
    QTemporaryDir dir_;
    QString path_;
};

// Checks `chosen` and returns the verified copy to install. PackageRefused says what is wrong
// and what to do; nothing is installed then. A stop request ends a running check at once (its
// tool is killed) with PackageRefused.
[[nodiscard]] std::unique_ptr<VerifiedPackage> verify_update_package(const QString& chosen, const PackageTrust& trust,
                                                                     std::stop_token stop = {});

// The package installer, run as administrator as one process with an argument list:
// "sudo -n" with dpkg -i --force-overwrite and the package path as one argument. -n: a sudo
// that wants a password refuses at once rather than waiting for one nobody can type.
inline const QString kInstallerProgram = QStringLiteral("sudo");
[[nodiscard]] QStringList installer_arguments(const QString& package_path);

// The sudoers line the pendant's account needs for the installer.
inline constexpr const char* kInstallerSudoRule =
    "<pendant user> ALL=(root) NOPASSWD: /usr/bin/dpkg -i --force-overwrite *";

}  // namespace pendant

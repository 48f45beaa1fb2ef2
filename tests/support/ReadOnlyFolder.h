#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder made read-only for the life of this object, for the calling thread
// even when the tests run as root: the rights that let an administrator write
// anywhere (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave the thread's effective
// set meanwhile and come back after. Threads started meanwhile inherit that.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &path) : path_(path), permissions_(QFile::permissions(path))
    {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        if (capabilities(false, data_))
            lowered_ = true;
    }
    ~TReadOnlyFolder()
    {
        if (lowered_)
            capabilities(true, data_);
        QFile::setPermissions(path_, permissions_);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

private:
    static bool capabilities(bool restore, __user_cap_data_struct *saved)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct now[2]{};
        if (restore)
            return syscall(SYS_capset, &header, saved) == 0;
        if (syscall(SYS_capget, &header, now) != 0)
            return false;
        saved[0] = now[0];
        saved[1] = now[1];
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((now[0].effective & mask) == 0)
            return false;
        now[0].effective &= ~mask;
        return syscall(SYS_capset, &header, now) == 0;
    }

    QString path_;
    QFile::Permissions permissions_;
    __user_cap_data_struct data_[2]{};
    bool lowered_ = false;
};

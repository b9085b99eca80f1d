#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace strevant::test {

// Makes file permissions count for this thread even when the tests run as
// root: the capabilities that override them are dropped from the thread's
// effective set and given back at the end.
class PermissionsEnforced {
public:
    PermissionsEnforced()
    {
        if (::geteuid() != 0) {
            enforced_ = true;
            return;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH) | (1U << CAP_FOWNER));
        dropped_ = ::syscall(SYS_capset, &header, reduced) == 0;
        enforced_ = dropped_;
    }
    ~PermissionsEnforced()
    {
        if (dropped_) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, saved_);
        }
    }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    bool enforced() const { return enforced_; }

private:
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
    bool enforced_ = false;
};

} // namespace strevant::test

#pragma once

#include <functional>
#include <thread>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#define OSTRUNE_FAILING_SYNCS 1
#endif

namespace ostrune::test {

// Runs body on a thread of its own whose fsync and fdatasync calls fail with EIO, as on a disk
// that reports a failed write only when it is asked to sync (and in the threads that body
// starts); the rest of the process syncs as usual. It is the system's own call that fails, so
// the code under test runs its real sync, not a test's stand-in. False, without running body,
// where the system cannot make the calls fail (no seccomp filter).
inline bool withFailingSyncs(const std::function<void()>& body) {
#ifdef OSTRUNE_FAILING_SYNCS
#if defined(__x86_64__)
  constexpr unsigned arch = AUDIT_ARCH_X86_64;
#else
  constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#endif
  bool installed = false;
  std::thread thread([&] {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The filter holds for this thread alone, and goes with it.
    installed = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    if (installed) {
      body();
    }
  });
  thread.join();
  return installed;
#else
  (void)body;
  return false;
#endif
}

}  // namespace ostrune::test

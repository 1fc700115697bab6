// gil_lock.h: a mutex taken by a thread that holds the GIL.
#ifndef QVXCONV_PYTHON_GIL_LOCK_H
#define QVXCONV_PYTHON_GIL_LOCK_H

#include <pybind11/pybind11.h>

#include <mutex>

namespace qvxpy {

// Holds mutex for its lifetime. When the mutex is taken, it waits with the
// GIL released: the holder may be a thread working without the GIL that needs
// it back to finish, and other Python threads keep running meanwhile.
// REQUIRES: the GIL is held when constructed.
class GilFriendlyLock {
 public:
  explicit GilFriendlyLock(std::mutex& mutex) : lock_(mutex, std::try_to_lock) {
    if (!lock_.owns_lock()) {
      pybind11::gil_scoped_release noGil;
      lock_.lock();
    }
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_GIL_LOCK_H

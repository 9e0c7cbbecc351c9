// SPDX-License-Identifier: MIT
#pragma once
// Long work (a key derivation) on a thread of its own while the caller's event loop goes on,
// so that its windows keep painting; the caller waits for the result as for a plain call.
#include <functional>

namespace toolkit {

// Runs `work` on another thread and returns when it has ended, running the event loop
// meanwhile. An error that `work` raises is raised again here.
void RunOffThread(const std::function<void()>& work);

}  // namespace toolkit

#pragma once

#include <atomic>
#include <memory>

namespace tolvan {

// A flag shared between the one who asks for work to stop and the work itself. Copies share one flag; it is safe
// to read from any thread.
class CancelToken {
public:
    CancelToken();
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace tolvan

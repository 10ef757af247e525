#pragma once

#include <QCoroTask>
#include <QRunnable>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

class QObject;

namespace tolvan {

namespace detail {
// One piece of work for the thread pool; resumes its awaiter on the awaiter's thread once done.
class BackgroundJob : public QRunnable {
public:
    // Hands the job to the background pool; resume is posted to the calling thread's event loop afterwards.
    static void start(std::unique_ptr<BackgroundJob> job, std::coroutine_handle<> resume);
    void run() final;

protected:
    virtual void execute() noexcept = 0;

private:
    QObject* m_context = nullptr;
    std::coroutine_handle<> m_resume;
};

template <typename R> struct BackgroundOutcome {
    std::optional<R> value;
    std::exception_ptr error;
};
template <> struct BackgroundOutcome<void> { std::exception_ptr error; };

template <typename R, typename F, typename... Args> class BackgroundJobOf final : public BackgroundJob {
public:
    BackgroundJobOf(std::shared_ptr<BackgroundOutcome<R>> outcome, F work, Args... args)
        : m_outcome(std::move(outcome))
        , m_work(std::move(work))
        , m_args(std::move(args)...) {}

protected:
    void execute() noexcept override {
        try {
            if constexpr (std::is_void_v<R>)
                std::apply(m_work, m_args);
            else
                m_outcome->value.emplace(std::apply(m_work, m_args));
        } catch (...) {
            m_outcome->error = std::current_exception();
        }
    }

private:
    std::shared_ptr<BackgroundOutcome<R>> m_outcome;
    F m_work;
    std::tuple<Args...> m_args;
};

// The awaiter only points at the job, which stays owned by the awaiting frame until the pool takes it (QCoro may
// copy or move awaiters).
struct BackgroundSubmission {
    std::unique_ptr<BackgroundJob>* job;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) { BackgroundJob::start(std::move(*job), resume); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Runs work(args...) on the background pool (base/BackgroundPool.h) and resumes the awaiting coroutine on its own
// thread (the main thread) with the result, or with work's own exception rethrown: its type and text survive the
// trip, as with Database::run (QtConcurrent would turn it into QUnhandledException).
//
//   auto resolving = inBackground(&NewCardFolder::resolveRoot, bookmark);
//   NewCardFolder::Root root = co_await std::move(resolving);   // throws NewCardFolder::Failure
//
// The work and the arguments are taken by value (copied or moved in) and live on the pool thread until the work
// ends; they must not refer to objects of the main thread. The work starts at once, while the caller goes on; a
// task that is dropped still runs to the end. The awaiting thread needs a running event loop to resume.
template <typename F, typename... Args>
requires std::invocable < std::decay_t<F>
&, std::decay_t<Args>&... >
       QCoro::Task<std::invoke_result_t<std::decay_t<F>&, std::decay_t<Args>&...>> inBackground(F work, Args... args) {
    using R = std::invoke_result_t<std::decay_t<F>&, std::decay_t<Args>&...>;
    static_assert(!std::is_reference_v<R>, "background work returns a value");
    auto outcome = std::make_shared<detail::BackgroundOutcome<R>>();
    std::unique_ptr<detail::BackgroundJob> job =
        std::make_unique<detail::BackgroundJobOf<R, std::decay_t<F>, std::decay_t<Args>...>>(outcome, std::move(work),
                                                                                             std::move(args)...);
    co_await detail::BackgroundSubmission{&job};
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}

} // namespace tolvan

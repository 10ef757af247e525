#pragma once

#include "base/DescribedError.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tolvan {

// The settled outcome of an awaited task: its value, or the error it threw (kept as an exception_ptr, so its type
// and text survive). Made by settle(); a model reads it after checking its RequestGuard:
//
//   const RequestGuard guard(this, m_loads);
//   auto loading = settle(m_database.run(&CardRepository::cards));
//   auto cards = co_await std::move(loading);
//   if (!guard)
//       co_return;                              // the model is gone, or a newer load replaced this one
//   if (!cards) {
//       setErrorMessage(cards.errorText());      // the user's text of whatever was thrown
//       co_return;
//   }
//   apply(*cards);
//
// (The task is named before it is awaited: a temporary built inside a co_await expression is not safe with GCC 12.)
template <typename T> class Settled {
public:
    static Settled success(T value) { return Settled(std::move(value), nullptr); }
    // error must not be null.
    static Settled failure(std::exception_ptr error) { return Settled(std::nullopt, std::move(error)); }

    bool succeeded() const { return !m_error; }
    bool failed() const { return static_cast<bool>(m_error); }
    explicit operator bool() const { return succeeded(); }

    // The value; the error rethrown when the task failed.
    T& value() & {
        rethrowIfFailed();
        return *m_value;
    }
    const T& value() const& {
        rethrowIfFailed();
        return *m_value;
    }
    T&& value() && {
        rethrowIfFailed();
        return std::move(*m_value);
    }
    // The value of a task that succeeded (unchecked).
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // The error; null when the task succeeded.
    const std::exception_ptr& error() const { return m_error; }
    // The user's text of the error (describeError); empty when the task succeeded.
    QString errorText() const { return describeError(m_error); }
    // The error as an E, when the task failed with one.
    template <typename E> std::optional<E> errorAs() const { return exceptionAs<E>(m_error); }

private:
    Settled(std::optional<T> value, std::exception_ptr error)
        : m_value(std::move(value))
        , m_error(std::move(error)) {}
    void rethrowIfFailed() const {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// The outcome of a task without a value: done, or the error it threw.
template <> class Settled<void> {
public:
    static Settled success() { return Settled(nullptr); }
    static Settled failure(std::exception_ptr error) { return Settled(std::move(error)); }

    bool succeeded() const { return !m_error; }
    bool failed() const { return static_cast<bool>(m_error); }
    explicit operator bool() const { return succeeded(); }
    // Rethrows the error when the task failed.
    void value() const {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    const std::exception_ptr& error() const { return m_error; }
    QString errorText() const { return describeError(m_error); }
    template <typename E> std::optional<E> errorAs() const { return exceptionAs<E>(m_error); }

private:
    explicit Settled(std::exception_ptr error)
        : m_error(std::move(error)) {}
    std::exception_ptr m_error;
};

// Awaits the task and settles it: never throws at the co_await, the task's error lands in the Settled instead.
template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Settled<void>::success();
        } else {
            T value = co_await std::move(task);
            co_return Settled<T>::success(std::move(value));
        }
    } catch (...) {
        co_return Settled<T>::failure(std::current_exception());
    }
}

} // namespace tolvan

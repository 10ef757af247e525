#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tolvan {

// Starts a coroutine on a later turn of the event loop of the context's thread. QCoro tasks start eagerly; this is
// the one place where "start a task" means "begin after the caller has returned". The start is dropped when the
// context is destroyed before the turn comes. The returned task may be ignored (fire and forget).
void postTask(QObject* context, std::function<QCoro::Task<>()> body);

// Runs a plain function on a later turn of the context's event loop, dropped when the context is gone.
void postCall(QObject* context, std::function<void()> body);

// Resolves once the event loop has had one more turn. Used to hand control to already posted work.
QCoro::Task<> yieldToEventLoop(QObject* context);

} // namespace tolvan

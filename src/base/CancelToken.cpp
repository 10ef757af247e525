/*
 * A set flag stays set; release and acquire make writes before cancel() visible to whoever sees
 * it.
 */
#include "base/CancelToken.h"

namespace tolvan {

CancelToken::CancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
void CancelToken::cancel() const { m_flag->store(true, std::memory_order_release); }
bool CancelToken::isCancelled() const { return m_flag->load(std::memory_order_acquire); }

} // namespace tolvan

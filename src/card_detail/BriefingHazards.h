#pragma once

#include <QStringView>

// The character test that keeps a briefing from being built around text that would break out of its markdown or hide
// from the reader. `CardBriefing` is a namespace to which each briefing adds its own builder.
namespace tolvan::CardBriefing {

// True when a scalar of the text is a control character (C0 with tab and line breaks, DEL, C1), a backtick, a line
// or paragraph separator, a direction mark, embedding, override or isolate, or an invisible character (soft hyphen,
// zero-width space, word joiner and invisible operators, byte-order mark, interlinear annotations, tag characters).
// Zero-width non-joiner and joiner are allowed. Stops at the first hit.
bool containsUnsafeCharacter(QStringView text);

// The test a briefing applies to each field: the text, or its compatibility decomposition (NFKD), holds an unsafe
// character. A full-width grave accent, which decomposes to a backtick, is unsafe so.
bool isUnsafeField(QStringView text);

} // namespace tolvan::CardBriefing

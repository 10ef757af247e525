#pragma once

#include <QString>
#include <QStringView>

// The character test that keeps a briefing from being built around text that would break out of its markdown or hide
// from the reader. `CardBriefing` is a namespace to which each briefing adds its own builder.
namespace tolvan::CardBriefing {

// True when a scalar of the text is a control character (C0 with tab and line breaks, DEL, C1), a backtick, a line
// or paragraph separator, a direction mark, embedding, override or isolate, or an invisible character (soft hyphen,
// zero-width space, word joiner and invisible operators, byte-order mark, interlinear annotations, tag characters).
// Zero-width non-joiner and joiner are allowed. Stops at the first hit.
bool containsUnsafeCharacter(QStringView text);

// Whether the scalar, or its compatibility decomposition (NFKD), holds an unsafe character. A full-width grave
// accent, which decomposes to a backtick, is unsafe so.
bool isUnsafeCharacter(char32_t c);

// The test a briefing applies to each field: the text, or its compatibility decomposition (NFKD), holds an unsafe
// character. Each character is decomposed on its own, so a long run of marks costs no more than plain text.
bool isUnsafeField(QStringView text);

// A link's address as a briefing writes it: each unsafe character percent-encoded as the UTF-8 bytes of that
// character ("%E2%80%A8"), so the address stays on its line and shows no hidden mark; every other character, non-ASCII
// letters included, as stored.
QString briefingAddress(const QString& url);

} // namespace tolvan::CardBriefing

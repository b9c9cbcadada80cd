/*
 * Keeps one registered function pointer. lineText asks it for line n and falls back to the English
 * text when none is set or it returns empty text.
 */
#include "core/LineTexts.h"

namespace {
kovrel::LineTextSource g_source = nullptr;
}

void kovrel::setLineTextSource(LineTextSource source) {
    g_source = source;
}

QString kovrel::lineText(int n, const char *english) {
    const QString text = g_source ? g_source(n) : QString();
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

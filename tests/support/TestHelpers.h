#pragma once

#include "core/Errors.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// The message of the failure an action raised: an UserError's text, "changed: " followed
// by an RowChangedError's text, or empty when the action went through.
inline QString failureOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const UserError &e) {
        return e.message();
    } catch (const RowChangedError &e) {
        return QStringLiteral("changed: ") + e.message();
    }
    return {};
}

// The named child widget of root; a test failure (and nullptr) when it is missing.
template <typename T> T *childNamed(const QWidget *root, const char *name) {
    T *widget = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

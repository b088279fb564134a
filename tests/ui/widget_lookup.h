// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching the windows' parts as the user does: by object name, through the
// menu items' actions, and by the keyboard; and what a screen reader reads of
// them. A part that is missing ends the test program with its name, since
// every later check would read nothing.
#pragma once

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace velmora::testing {

// Returns the descendant of `parent` of type T named `name`.
template <typename T>
T* child(const QObject* parent, const QString& name) {
  T* found = parent->findChild<T*>(name);
  if (found == nullptr)
    qFatal("%s has no %s named %s", qPrintable(parent->objectName()), T::staticMetaObject.className(),
           qPrintable(name));
  return found;
}

// Triggers the action named `name` of `window`, as choosing its menu item does.
inline void trigger(const QObject* window, const QString& name) { child<QAction>(window, name)->trigger(); }

// Returns the paths of the recent-files entries of the main window `window`, in list order.
inline QStringList recentFiles(const QObject* window) {
  QStringList paths;
  for (int index = 1;; ++index) {
    const auto* entry = window->findChild<QAction*>(QStringLiteral("recentFileAction%1").arg(index));
    if (entry == nullptr) return paths;
    paths.append(entry->data().toString());
  }
}

// Returns the window of type T named `name` among the application's windows, or nullptr.
template <typename T>
T* windowNamed(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<T*>(widget); window != nullptr && window->objectName() == name) return window;
  return nullptr;
}

// Returns the widget that has the keyboard once `key` is pressed on the one that has it now.
inline QWidget* afterKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  return QApplication::focusWidget();
}

// Returns what a screen reader reads as the name of `widget`.
inline QString accessibleNameOf(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace velmora::testing

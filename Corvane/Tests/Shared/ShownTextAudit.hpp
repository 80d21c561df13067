// Whether what a window shows is in the interface language: the English interface shows no
// Chinese, the Chinese interface no English words besides names, units, paths and the like, and
// neither shows a raw text key. Snapshot tests run it over every picture they save.
#pragma once

#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace corvane::testing {

namespace ShownTextAudit {

// Every text the items from `root` down show while visible: texts of text items and controls,
// placeholders of empty fields and the texts of their tool tips. Starts from the window's whole
// content (popups and sheets included) when `root` lies in a window.
[[nodiscard]] QStringList shownTexts(QQuickItem* root);

// What is wrong with `text` in an interface of `language` ("en" or "zh-Hans"): empty when it is
// all right, else a short reason with the offending part. `allowed` holds names a fixture shows
// (applications, files, processes) that may appear as they are.
[[nodiscard]] QString problem(const QString& text, const QString& language,
                              const QStringList& allowed = {});

// One line "<reason>: <text>" for each shown text of the window of `root` that `problem` finds
// fault with, each text once.
[[nodiscard]] QStringList problems(QQuickItem* root, const QString& language,
                                   const QStringList& allowed = {});

}  // namespace ShownTextAudit
}  // namespace corvane::testing

#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a PDF back with poppler's tools, whose paths the test's build gives in
// PAIRLOOM_PDFTOTEXT and PAIRLOOM_PDFINFO (empty when poppler-utils is missing).
namespace PdfText {

inline QString run(const char* program, const QStringList& args) {
    QProcess process;
    process.start(QString::fromUtf8(program), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page in drawing order ("-raw": a table cell's lines stay together), with
// every run of white space made one space, so that a text that wraps in its cell still matches.
inline QString text(const QString& pdf) {
    return run(PAIRLOOM_PDFTOTEXT, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).simplified();
}

// The number of pages pdfinfo reports; 0 when it cannot tell.
inline int pages(const QString& pdf) {
    const QString info = run(PAIRLOOM_PDFINFO, {pdf});
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

inline bool available() {
    return QString::fromUtf8(PAIRLOOM_PDFTOTEXT).size() > 0 &&
           QString::fromUtf8(PAIRLOOM_PDFINFO).size() > 0;
}

} // namespace PdfText

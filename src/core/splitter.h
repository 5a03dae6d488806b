#pragma once
// The field splitter every text format of the program is cut with: lounge
// messages, lists, board-shape strings, data files, the version file.
//
// Both functions work on bytes: a QString is taken as its UTF-8 bytes, so a
// field number means the same whichever type the caller holds. Fields are
// numbered from 1; a number below 1 gives the whole text; a number past the
// last field gives the empty text. Separators are found left to right
// without overlap and may be longer than one byte. An empty separator is
// never found (the text is one field).

#include <QByteArray>
#include <QChar>
#include <QString>

namespace core::myNTFCF {

// A separator in any of the forms callers hold it; kept as its bytes.
struct Separator {
    QByteArray bytes;
    Separator(const QByteArray &b) : bytes(b) {}
    Separator(const char *s) : bytes(s) {}
    Separator(char c) : bytes(1, c) {}
    Separator(QChar c) : bytes(QString(c).toUtf8()) {}
    Separator(QLatin1Char c) : bytes(QString(QChar(c)).toUtf8()) {}
    Separator(const QString &s) : bytes(s.toUtf8()) {}
    Separator(QLatin1String s) : bytes(QString(s).toUtf8()) {}
};

QByteArray MG_nthField(const QByteArray &text, const Separator &sep, int n);
QString MG_nthField(const QString &text, const Separator &sep, int n);
QString MG_nthField(const char *text, const Separator &sep, int n);

int MG_countFields(const QByteArray &text, const Separator &sep);
int MG_countFields(const QString &text, const Separator &sep);
int MG_countFields(const char *text, const Separator &sep);

} // namespace core::myNTFCF

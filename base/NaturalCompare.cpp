/*
 * Orders strings the way a file browser does without consulting the locale: the two strings are
 * walked in step, runs of ASCII digits are compared by numeric value and every other character by
 * its case-folded form. Both functions return only -1, 0 or 1.
 */
#include "base/NaturalCompare.h"

namespace roror {

namespace {

// Folds each character on its own, so a character whose folded form is several characters is still
// compared as one position.
int compareFolded(QChar a, QChar b)
{
    const QString fa = QString(a).toCaseFolded();
    const QString fb = QString(b).toCaseFolded();
    return fa.compare(fb);
}

} // namespace

int localizedStandardCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(j);
        // Only ASCII digits start a numeric run; other Unicode digits fall through to the folded
        // comparison.
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).unicode() < 128 && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).unicode() < 128 && b.at(ej).isDigit())
                ++ej;
            // Compare digit runs by value: skip leading zeros, then length, then digits.
            qsizetype si = i;
            qsizetype sj = j;
            // Leading zeros are skipped but the last digit is kept, so "000" counts as "0" and
            // "a007" equals "a7".
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            const qsizetype la = ei - si;
            const qsizetype lb = ej - sj;
            // After the zeros, the longer run is the larger number: "Setup10" against "Setup2"
            // gives lengths 2 and 1, so it returns 1.
            if (la != lb)
                return la < lb ? -1 : 1;
            for (qsizetype k = 0; k < la; ++k) {
                if (a.at(si + k) != b.at(sj + k))
                    return a.at(si + k) < b.at(sj + k) ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const int c = compareFolded(ca, cb);
        if (c != 0)
            return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the shorter sorts first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

int localizedCaseInsensitiveCompare(const QString& a, const QString& b)
{
    // QString::compare may return any magnitude; this reduces it to -1, 0 or 1.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace roror

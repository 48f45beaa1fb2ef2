#pragma once

#include <QDate>
#include <QString>

// A generated week of listings for benchmarks: channels x 7 days of
// programmes from the morning past midnight, written as a week store in the
// working directory and, on request, as the same listings in XMLTV form.
namespace WeekListingsFixture {

// Monday 5 January 2004: the store's week directory is "05012004/".
QDate Monday();

// Writes "dats.dat", the week's "aplp.dat", one listing file per channel and a
// "times.dat" correcting every tenth channel. Returns the number of programmes.
// With descriptions, every other programme is followed by a line about it, as
// guides made from real listings have.
int WriteStore(int channels, bool descriptions = false);

// Makes a folder under the working directory of the first call the working
// directory, holding a store of that size, written at the first use of the size.
// Returns the number of programmes.
int EnterStore(int channels, bool descriptions = false);

// The same programmes as an XMLTV file (times in UTC, +0000), with the
// corrections applied, so a grep of the file answers the same question.
bool WriteXmltv(int channels, const QString &path);

} // namespace WeekListingsFixture

#pragma once

#include <QtGlobal>

// Version stamps of rows and change stamps of shared tables.
namespace kovrel {

// Seeds the stamp generator; called once at start (tests may seed a fixed value).
void seedRandomStamps(quint32 seed);
// A pseudo-random version stamp in 100..32749.
int nextRandomStamp();

// Milliseconds since the machine booted (the change stamps of shared tables).
qint64 millisecondsSinceBoot();

} // namespace kovrel

#pragma once

#include <QString>

class TMessungInfo;

// Reads one run of a station back from PostgreSQL as a measurement: its channels, start,
// rows and, as title, the run's name. `run` is the run's name or its id. False with the
// reason (no such run, no connection); rows with a value the database lacks are left out
// and counted in `skipped`.
bool ReadStationRun(const QString& conninfo, const QString& run, TMessungInfo& m, QString* problem,
                    int* skipped);

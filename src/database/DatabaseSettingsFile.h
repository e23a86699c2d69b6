#pragma once

#include "database/DatabaseSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class ColumnRules;
class LociWarningLink;
class MatingDatabase;
class Prompter;
class SettingsFolder;
struct DatabaseSpecState;

// Why the completeness check runs: Save of the Database Specifications screen, loading at
// start-up, the Warning Flag Settings screen before it enables the relatedness calculation.
enum class DbaseCheck { Save, Check, Quart };

// The completeness check: 0 when the mapping is complete, 7 when it is not. The matings table
// and its 19 columns are required only for Save in the mode "Open Existing"; a switched-on
// population, cohort or flag needs its column.
int checkDbase(const DatabaseSettingsFields& settings, DbaseCheck tmpType);

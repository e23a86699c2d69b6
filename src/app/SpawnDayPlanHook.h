#pragma once

class FileChooser;
class FlagSettings;
class PopulationThresholds;
class Prompter;
class SettingsFolder;
class DatabaseSettings;
class TagRouter;
class MainWindow;

// Opens the Plan the Spawn Day screen when the main screen asks for it, with the program's
// settings, the metric chosen on the main screen and the main screen's board. While it is open
// it takes the reader's tags from `router` (none without one), holding them while a box is open.
void connectSpawnDayPlan(MainWindow& window, const DatabaseSettings& settings,
                         const FlagSettings& flags, const PopulationThresholds& thresholds,
                         const SettingsFolder& folder, Prompter& prompter, FileChooser& chooser,
                         TagRouter* router = nullptr);

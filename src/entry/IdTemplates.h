#pragma once

#include "files/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Prompter;
class SettingsFolder;

// One of the two lists of the Individual Input screen (ID templates, family ID prefixes): an
// on/off switch, the entries in the order they were added, the selected entry and the text of the
// box. The list box and its clear button are enabled exactly while the switch is on.
class TypedEntryList {
public:
    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }
    bool controlsEnabled() const { return m_on; }

    const QStringList& entries() const { return m_entries; }
    int currentIndex() const { return m_currentIndex; } // -1 when nothing is selected
    const QString& currentText() const { return m_currentText; }

    // The operator types into the box: the text changes and no entry is selected any more
    // unless the text is still that of the selected entry.
    void setCurrentText(const QString& text);
    // The operator picks an entry (-1 selects nothing and empties the box).
    void select(int index);
    // The box loses the focus: a text that is not yet an entry is added at the end and selected.
    // A text equal to an entry and an empty text change nothing (typing an entry's text does not
    // select it; only picking it does).
    void leaveBox();
    // Asks the clear question; on Yes removes every entry. True when the list was cleared.
    bool clear(Prompter& prompter, const QString& title, const QString& question);

    // The file layout: switch, number of entries less one, the entries, the box's text.
    QStringList toFileValues() const;
    // Takes a whole file's values; false (and nothing changed) when they do not follow the
    // layout: a switch other than 0 or 1, a count that is not a number or promises more entries
    // than the file holds, a missing last line.
    bool fromFileValues(const QStringList& values);

    void reset() { *this = TypedEntryList(); }

private:
    bool m_on = false;
    QStringList m_entries;
    int m_currentIndex = -1;
    QString m_currentText;
};

// The ID templates and the family ID prefixes with their two settings files,
// "template_settings.plf" and "prefix_settings.plf". The Individual Input screen holds one and
// only shows it.
class IdTemplates {
public:
    TypedEntryList& templates() { return m_templates; }
    const TypedEntryList& templates() const { return m_templates; }
    TypedEntryList& prefixes() { return m_prefixes; }
    const TypedEntryList& prefixes() const { return m_prefixes; }

    // A template is in force while its switch is on and an entry is selected.
    bool templateInForce() const;
    QString selectedTemplate() const; // empty when no entry is selected
    // Whether `id` matches the selected template: "#" stands for any one character, every
    // other character for itself, letter case included. True when no entry is selected.
    bool checkTemplate(const QString& id) const;
    static bool matchesTemplate(const QString& id, const QString& pattern);
    // For a scanned tag that the template in force will never take: what to tell the operator.
    // Empty when it fits or no template is in force.
    QString mismatchText(const QString& id) const;
    // Without "Include Prefix" a scan gives only the tag's last ten characters: a template in
    // force that is longer holds the prefix, and no scan fits it any more. The line that says
    // so, or empty.
    QString withoutPrefixText() const;
    // The same for the template saved in `folder`, read without setting a damaged file aside
    // (the Individual Input screen reports that when it opens).
    static QString withoutPrefixText(const SettingsFolder& folder);

    // The prefix put before every family ID: the box's text while the switch is on, else empty.
    QString familyIdPrefix() const;

    // The clear buttons, with their questions.
    bool clearTemplates(Prompter& prompter);
    bool clearPrefixes(Prompter& prompter);

    // Read the two files. A missing or damaged file leaves the list as before the program ever
    // saved it: switch off, no entries, box empty. A damaged file is renamed with the suffix
    // ".damaged" (so the next save does not overwrite it) and the result's error says so, once.
    Result importTemplates(const SettingsFolder& folder);
    Result importPrefixes(const SettingsFolder& folder);
    // Both, as a screen loads them: the reasons to tell the operator, one for each damaged file
    // (set aside by the loader); a missing file is a list never saved and says nothing.
    QStringList importLists(const SettingsFolder& folder);
    // The same from a file's bytes (used by the damaged-file tests and the fuzzer).
    static bool readListBytes(const QByteArray& bytes, TypedEntryList* list);

    // Replace the two files with the lists. False when a file could not be written.
    Result saveTemplates(const SettingsFolder& folder) const;
    Result savePrefixes(const SettingsFolder& folder) const;

private:
    TypedEntryList m_templates;
    TypedEntryList m_prefixes;
};

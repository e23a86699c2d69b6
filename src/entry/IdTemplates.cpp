/*
 * Keeps the two dropdown lists of the Individual Input screen, ID templates and family ID
 * prefixes, as TypedEntryList values that track a switch, the entries, the selected index and the
 * box's text, and turns them into and out of their line files. IdTemplates reads the selected
 * template to test scanned IDs and to warn when a template in force is longer than what a scan
 * without prefix gives. Lists are loaded through importList or readListBytes, which both fall back
 * to an empty list on any parse failure. Saves write the same layout that fromFileValues reads
 * back.
 */
#include "entry/IdTemplates.h"

#include "entry/TagCutter.h"

#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "ui/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TypedEntryList::setCurrentText(const QString& text) {
    m_currentText = text;
    // The selection survives typing only while the text still equals the selected entry; with
    // index -1 there is nothing to compare.
    if (m_currentIndex >= 0 && m_entries[m_currentIndex] != text)
        m_currentIndex = -1;
}

void TypedEntryList::select(int index) {
    // Any index outside the entries, -1 included, deselects and also empties the box, so the box
    // never keeps the text of an index that is gone.
    if (index < 0 || index >= m_entries.size()) {
        m_currentIndex = -1;
        m_currentText.clear();
        return;
    }
    m_currentIndex = index;
    m_currentText = m_entries[index];
}

void TypedEntryList::leaveBox() {
    // A text that is already an entry changes nothing: only picking an entry selects it.
    if (m_currentText.isEmpty() || m_entries.contains(m_currentText))
        return;
    m_entries.append(m_currentText);
    // The new entry is last, so its index is size - 1.
    m_currentIndex = int(m_entries.size() - 1);
}

bool TypedEntryList::clear(Prompter& prompter, const QString& title, const QString& question) {
    // The question defaults to No, so dismissing it keeps the entries.
    if (!prompter.askYesNo(title, question, Prompter::Answer::No))
        return false;
    m_entries.clear();
    m_currentIndex = -1;
    m_currentText.clear();
    return true;
}

QStringList TypedEntryList::toFileValues() const {
    QStringList values;
    // For entries "AB##" and "C#" with "C#" in the box and the switch on, the values are "1", "1",
    // "AB##", "C#", "C#". An empty list writes -1 followed directly by the text, so the layout
    // always has last + 4 values.
    values << (m_on ? QStringLiteral("1") : QStringLiteral("0"))
           << QString::number(m_entries.size() - 1);
    values << m_entries;
    values << m_currentText;
    return values;
}

bool TypedEntryList::fromFileValues(const QStringList& values) {
    int on = 0;
    int last = 0;
    if (values.size() < 3 || !LineFile::parseInt(values[0], &on) || (on != 0 && on != 1) ||
        !LineFile::parseInt(values[1], &last) || last < -1)
        return false;
    // The entries, then the box's text: last + 2 more lines.
    if (qint64(values.size()) < qint64(last) + 4)
        return false;
    // Built in a separate list and copied in only after every check passed, so a rejected file
    // leaves this list as it was.
    TypedEntryList list;
    list.m_on = on == 1;
    // With last = 1 the entries are values 2 and 3 and the text is value 4; any values after that
    // are ignored.
    list.m_entries = values.mid(2, last + 1);
    // The saved text selects the first equal entry. An empty text selects nothing: an empty
    // entry (only a hand-edited file has one) would be a template no ID ever matches.
    const QString& text = values[last + 3];
    // indexOf gives -1 for a text that is no entry, and select(-1) then empties the box, so such a
    // text is not restored.
    list.select(text.isEmpty() ? -1 : int(list.m_entries.indexOf(text)));
    *this = list;
    return true;
}

bool IdTemplates::templateInForce() const {
    return m_templates.isOn() && m_templates.currentIndex() >= 0;
}

QString IdTemplates::selectedTemplate() const {
    const int index = m_templates.currentIndex();
    return index >= 0 ? m_templates.entries()[index] : QString();
}

QString IdTemplates::mismatchText(const QString& id) const {
    // An empty ID gives no message, and neither does a switched-off list; with the switch on but
    // nothing selected, checkTemplate accepts every ID.
    if (id.isEmpty() || !m_templates.isOn() || checkTemplate(id))
        return {};
    return QStringLiteral("This ID does not fit the ID template \"%1\" in force, so it is not "
                          "looked up.")
        .arg(selectedTemplate());
}

QString IdTemplates::withoutPrefixText() const {
    const QString pattern = templateInForce() ? selectedTemplate() : QString();
    // With no template in force the pattern is empty, so its length never exceeds
    // TagCutter::idLength and no text is given.
    if (pattern.size() <= TagCutter::idLength)
        return {};
    return QStringLiteral("Scans will no longer fit the ID template \"%1\" in force: without the "
                          "prefix a tag gives only its last %2 characters.")
        .arg(pattern)
        .arg(TagCutter::idLength);
}

QString IdTemplates::withoutPrefixText(const SettingsFolder& folder) {
    // Reads the saved template file directly instead of through importList, so a damaged file
    // yields an empty text and stays where it is.
    const LineFile::Lines file =
        LineFile::readValues(folder.filePath(SettingsFolder::templateSettingsFile));
    IdTemplates saved;
    if (!file.ok || !saved.m_templates.fromFileValues(file.lines))
        return {};
    return saved.withoutPrefixText();
}

bool IdTemplates::checkTemplate(const QString& id) const {
    if (m_templates.currentIndex() < 0)
        return true;
    return matchesTemplate(id, selectedTemplate());
}

bool IdTemplates::matchesTemplate(const QString& id, const QString& pattern) {
    // A different length never matches, so "#" stands for exactly one character: "AB##" takes
    // "AB12" but not "AB1", "AB123" or "ab12", since every other character is compared as is.
    if (id.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('#') && pattern[i] != id[i])
            return false;
    }
    return true;
}

QString IdTemplates::familyIdPrefix() const {
    return m_prefixes.isOn() ? m_prefixes.currentText() : QString();
}

bool IdTemplates::clearTemplates(Prompter& prompter) {
    return m_templates.clear(
        prompter, QStringLiteral("Clear Template List"),
        QStringLiteral("Would you like to remove all of the ID templates from the dropdown list?"));
}

bool IdTemplates::clearPrefixes(Prompter& prompter) {
    return m_prefixes.clear(
        prompter, QStringLiteral("Clear Family ID Prefix List"),
        QStringLiteral(
            "Would you like to remove all of the Family ID prefixes from the dropdown list?"));
}

namespace {

// A missing file leaves the list empty. A damaged one is kept aside as "<file>.damaged" (in place
// of an earlier one), so that the next save does not overwrite what the operator may still want
// from it, and the result says so; the next start finds no file and says nothing.
Result importList(const QString& path, TypedEntryList* list) {
    const LineFile::Lines file = LineFile::readValues(path);
    if (file.ok && list->fromFileValues(file.lines))
        return Result::done();
    // The list is emptied before the cause is known, for missing and damaged files alike.
    list->reset();
    if (!QFileInfo::exists(path))
        return Result::failed(LineFile::unreadableText(path, file.error));
    // When the lines were read but do not follow the layout, there is no read error to add.
    const QString why = LineFile::unreadableText(path, file.ok ? QString() : file.error);
    const QString aside = path + QStringLiteral(".damaged");
    // The older copy is removed first, since QFile::rename does not replace an existing file.
    QFile::remove(aside);
    // If the rename fails, the damaged file stays in place and the next save overwrites it.
    if (!QFile::rename(path, aside))
        return Result::failed(why + QStringLiteral(" The list starts empty."));
    return Result::failed(why + QStringLiteral(" It was kept as %1 and the list starts empty.")
                                    .arg(QDir::toNativeSeparators(aside)));
}

} // namespace

bool IdTemplates::readListBytes(const QByteArray& bytes, TypedEntryList* list) {
    const LineFile::Lines file = LineFile::parseValues(bytes);
    if (file.ok && list->fromFileValues(file.lines))
        return true;
    // Emptied on failure as in importList, but with no file there is nothing to set aside.
    list->reset();
    return false;
}

QStringList IdTemplates::importLists(const SettingsFolder& folder) {
    const std::pair<Result (IdTemplates::*)(const SettingsFolder&), QString> lists[] = {
        {&IdTemplates::importTemplates, SettingsFolder::templateSettingsFile},
        {&IdTemplates::importPrefixes, SettingsFolder::prefixSettingsFile}};
    QStringList damaged;
    for (const auto& [load, file] : lists) {
        // Taken before loading, since the loader renames a damaged file, which would then look
        // missing.
        const bool existed = QFileInfo::exists(folder.filePath(file));
        // The member-function pointers let templates and prefixes run through one loop, templates
        // first.
        if (const Result read = (this->*load)(folder); !read && existed)
            damaged << read.error;
    }
    return damaged;
}

Result IdTemplates::importTemplates(const SettingsFolder& folder) {
    return importList(folder.filePath(SettingsFolder::templateSettingsFile), &m_templates);
}

Result IdTemplates::importPrefixes(const SettingsFolder& folder) {
    return importList(folder.filePath(SettingsFolder::prefixSettingsFile), &m_prefixes);
}

Result IdTemplates::saveTemplates(const SettingsFolder& folder) const {
    return LineFile::writeValues(folder.filePath(SettingsFolder::templateSettingsFile),
                                 m_templates.toFileValues());
}

Result IdTemplates::savePrefixes(const SettingsFolder& folder) const {
    return LineFile::writeValues(folder.filePath(SettingsFolder::prefixSettingsFile),
                                 m_prefixes.toFileValues());
}

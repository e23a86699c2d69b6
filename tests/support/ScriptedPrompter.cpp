/*
 * Each call first appends what was shown to the record, then answers from its own queue. With that
 * queue empty it falls back to the default answer, the offered text or -1.
 */
#include "ScriptedPrompter.h"

Prompter::Answer ScriptedPrompter::message(const QString& title, const QString& text, Icon icon,
                                           Buttons buttons, Answer defaultAnswer) {
    m_shown.append({title, text, icon, buttons, defaultAnswer, false});
    // Ok-only messages take no queued answer, so a script needs answers only for messages that
    // offer a choice.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return m_answers.isEmpty() ? defaultAnswer : m_answers.dequeue();
}

QString ScriptedPrompter::promptText(const QString& title, const QString& text,
                                     const QString& offered) {
    // A text prompt is recorded as a question with Ok and Cancel, marked isPrompt.
    m_shown.append({title, text, Icon::Question, Buttons::OkCancel, Answer::Ok, true});
    return m_texts.isEmpty() ? offered : m_texts.dequeue();
}

int ScriptedPrompter::choose(const QString& title, const QString& text,
                             const QStringList& actions) {
    m_shown.append({title, text + u'\n' + actions.join(u'\n'), Icon::Question, Buttons::OkCancel,
                    Answer::Cancel, false});
    return m_choices.isEmpty() ? -1 : m_choices.dequeue();
}

void ScriptedPrompter::setBusy(bool busy) {
    // Counts nested busy calls, so balanced calls bring the depth back to zero.
    m_busyDepth += busy ? 1 : -1;
}

QStringList ScriptedPrompter::titles() const {
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.title;
    return out;
}

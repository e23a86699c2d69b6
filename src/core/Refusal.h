#pragma once

#include <QString>

#include <utility>
#include <variant>

// Why a task did not run: the text the operator reads (a command prints it after its name, a
// screen shows it in a message box), and where there is one the file at fault and its field.
struct Refusal {
    enum class Kind {
        BadInput, // the request or a settings file: the operator can mend it
        Failure,  // the database or the disk failed while the task ran
    };

    QString message;
    QString file;
    QString field;
    Kind kind = Kind::BadInput;

    static Refusal badInput(QString message, QString file = {}, QString field = {}) {
        return {std::move(message), std::move(file), std::move(field), Kind::BadInput};
    }
    static Refusal failure(QString message, QString file = {}) {
        return {std::move(message), std::move(file), {}, Kind::Failure};
    }
    // The message on one line, as a command prints it.
    QString line() const { return message.simplified(); }
};

// A task's answer: its value, or the refusal that says why there is none.
template <class T>
class TaskResult {
public:
    TaskResult(T value)
        : m_answer(std::move(value)) {}
    TaskResult(Refusal refusal)
        : m_answer(std::move(refusal)) {}

    bool ok() const { return m_answer.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_answer); }
    T& value() { return std::get<0>(m_answer); }
    const T* operator->() const { return &value(); }
    const T& operator*() const { return value(); }
    const Refusal& refusal() const { return std::get<1>(m_answer); }

private:
    std::variant<T, Refusal> m_answer;
};

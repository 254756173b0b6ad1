#pragma once

#include <QString>
#include <exception>

// The one error type a command throws when it cannot go on. It carries a
// run-time error number and its description as a Chinese Windows words it,
// plus a further line for the user on what was being done. Which input was at
// fault is the business of the routine that read it (see Calculation.h).
class CommandError : public std::exception
{
public:
    enum Number : int {
        Overflow = 6,
        OutOfMemory = 7,
        DivisionByZero = 11,
        TypeMismatch = 13,
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DiskFull = 61,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        PathNotFound = 76,
    };

    CommandError(int number, QString description, QString detail = {});

    static CommandError typeMismatch();
    static CommandError overflow();
    static CommandError divisionByZero();

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    // A further line for the user: what was being done and where.
    const QString &detail() const { return m_detail; }

    CommandError withDetail(const QString &detail) const;

    const char *what() const noexcept override;

private:
    int m_number;
    QString m_description;
    QString m_detail;
    QByteArray m_what;
};

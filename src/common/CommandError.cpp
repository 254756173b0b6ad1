#include "common/CommandError.h"

CommandError::CommandError(int number, QString description, QString detail)
    : m_number(number), m_description(std::move(description)), m_detail(std::move(detail))
{
    m_what = QStringLiteral("%1 - %2").arg(m_number).arg(m_description).toUtf8();
}

CommandError CommandError::typeMismatch()
{
    return CommandError(TypeMismatch, QStringLiteral("类型不匹配"));
}

CommandError CommandError::overflow()
{
    return CommandError(Overflow, QStringLiteral("溢出"));
}

CommandError CommandError::divisionByZero()
{
    return CommandError(DivisionByZero, QStringLiteral("除数为零"));
}

CommandError CommandError::withDetail(const QString &detail) const
{
    return CommandError(m_number, m_description, detail);
}

const char *CommandError::what() const noexcept
{
    return m_what.constData();
}

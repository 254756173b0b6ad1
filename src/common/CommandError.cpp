#include "common/CommandError.h"

CommandError::CommandError(int number, QString description, QString source, QString detail)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)), m_detail(std::move(detail))
{
    m_what = QStringLiteral("%1 - %2").arg(m_number).arg(m_description).toUtf8();
}

CommandError CommandError::typeMismatch(const QString &source)
{
    return CommandError(TypeMismatch, QStringLiteral("类型不匹配"), source);
}

CommandError CommandError::overflow(const QString &source)
{
    return CommandError(Overflow, QStringLiteral("溢出"), source);
}

CommandError CommandError::divisionByZero(const QString &source)
{
    return CommandError(DivisionByZero, QStringLiteral("除数为零"), source);
}

CommandError CommandError::withSource(const QString &source, const QString &detail) const
{
    return CommandError(m_number, m_description, source, detail);
}

const char *CommandError::what() const noexcept
{
    return m_what.constData();
}

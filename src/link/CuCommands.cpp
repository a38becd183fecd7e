/*
 * Builds the commands sent to central units (CUs) and checks their answers. Each command goes
 * through exchange, which passes a payload and an answer filter to Link and keeps the code it
 * returns in m_lastResult. Link also holds the answer's parameters, which the readers take from
 * answerParams right after. m_cus holds each CU's detected and selected flags and its saved code.
 * Cu_Connect uses them to open the port or the call, pick the CUs, log in and read the user
 * header. Cu_Logout sends the saved code back and closes a direct port. Memory writes need a page
 * opened before the write and closed after it.
 */
#include "link/CuCommands.h"

using namespace FrameCodec;

namespace {

// High byte first: 0x1234 gives 0x12, 0x34, and 32736 (record 1023) gives 0x7F, 0xE0.
QByteArray be16(int value)
{
    QByteArray bytes;
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
    return bytes;
}

// A value as two decimal digits read as a hexadecimal pair: 59 -> 0x59.
char bcd(int value)
{
    // Keeps only the last two digits and makes negatives positive: 2024 gives 0x24 and -1 gives
    // 0x99.
    value = ((value % 100) + 100) % 100;
    return char(((value / 10) << 4) | (value % 10));
}

bool acceptedLevel(char level) { return level == 'E' || level == 'L' || level == 'U'; }

// The answers a request can have: `code` with exactly `params` parameter
// bytes (any number when negative), or a refusal (NAK alone). Anything else
// from the unit is the late answer to some other request.
Link::AnswerFilter answerOf(uint8_t code, int params = 0)
{
    // A NAK only counts as an answer when it has no parameters.
    return [code, params](uint8_t c, const QByteArray &p) {
        if (c == NAK)
            return p.isEmpty();
        return c == code && (params < 0 || p.size() == params);
    };
}

// The login answer: '<', the level, and two version characters or none.
bool loginAnswer(uint8_t code, const QByteArray &params)
{
    if (code == NAK)
        return params.isEmpty();
    // Takes 1 to 3 parameter bytes: the level alone, the level and one byte, or the level and the
    // two version characters.
    return code == '<' && params.size() >= 1 && params.size() <= 3;
}

} // namespace

QString CuFailure::commonText()
{
    return QStringLiteral("This situation may produce problems to connect with other central units.");
}

// Gives no lines for Kind::None, which is also the kind when the current CU was not selected.
QStringList CuFailure::reasonLines() const
{
    switch (kind) {
    case Kind::NotDetected:
        return {QStringLiteral("The Central Unit is OFF-Line or"), QStringLiteral("the application did not detect it.")};
    case Kind::LoginRefused:
        return {QStringLiteral("The application could not access in program mode.")};
    case Kind::PortError:
        return {portError};
    case Kind::None:
        break;
    }
    return {};
}

CuCommands::CuCommands(Link &link) : m_link(link) {}

void CuCommands::setDetected(int n, bool on)
{
    // Numbers outside 0 to kCuCount - 1 are ignored.
    if (n >= 0 && n < kCuCount)
        m_cus[size_t(n)].detected = on;
}

void CuCommands::clearSelection()
{
    for (CuEntry &entry : m_cus)
        entry.selected = false;
}

void CuCommands::setIncidencePassword(const QString &typed)
{
    // The typed text is trimmed, made upper case and cut to 5 characters, then padded with '*'.
    // "ab" becomes "AB***" and an empty entry becomes "*****".
    QByteArray bytes = typed.trimmed().toUpper().left(5).toLatin1();
    if (bytes.isEmpty())
        bytes = QByteArrayLiteral("*****");
    while (bytes.size() < 5)
        bytes.append('*');
    m_incidencePassword = bytes;
}

uint8_t CuCommands::exchange(const QByteArray &payload, int mode, int cu, const Link::AnswerFilter &fits)
{
    m_lastResult = m_link.Exchange(payload, mode, target(cu), fits);
    return m_lastResult;
}

void CuCommands::setLoginParity()
{
    // Over a modem the login goes without parity; on a direct line the
    // setting decides.
    m_link.setSystemParity(m_link.modemLinkUp() ? false : m_link.settings().parityEven());
}

bool CuCommands::ensureCall()
{
    // A direct line, or a modem call already running, needs no dialling. Otherwise a dialer must
    // be set and must succeed, and the result is kept in m_callRunning.
    if (!m_link.modemConnection() || m_callRunning)
        return true;
    m_callRunning = m_dialer && m_dialer(m_installation);
    return m_callRunning;
}

// --- programming connection ------------------------------------------------------

QByteArray CuCommands::loginPayload(const QString &code)
{
    // Always 6 bytes: ';' and the code cut or padded to 5 with spaces, so "12" gives ";12   ".
    QByteArray bytes = code.toLatin1().left(5);
    while (bytes.size() < 5)
        bytes.append(' ');
    return QByteArray(1, ';') + bytes;
}

bool CuCommands::Cu_Login(const QString &code)
{
    setLoginParity();
    // With no call, level 'X' and the stop flag mark the login as failed before anything is sent.
    if (!ensureCall()) {
        m_level = 'X';
        m_link.setStopFlag(true);
        return false;
    }
    const QByteArray payload = loginPayload(code);
    const uint8_t answer = exchange(payload, 1, -1, loginAnswer);
    const QByteArray params = m_link.answerParams();
    if (answer == '<' && !params.isEmpty()) {
        // The level is the first parameter byte. Only level 'E' keeps the 5-byte code, for later
        // logins and for the logout.
        m_level = params[0];
        // From an answer count of 4 (code, level, one more byte, checksum)
        // the two bytes after the level are the version.
        m_version = m_link.answerCount() >= 4 ? m_link.answer().mid(1, 2) : QByteArrayLiteral("10");
        if (m_level == 'E')
            m_savedCode = payload.mid(1);
    } else {
        m_level = 'X';
    }
    const bool accepted = acceptedLevel(m_level);
    // A refused level is followed by '=' to end the session, and the stop flag is set.
    if (!accepted) {
        exchange(QByteArray(1, '='), 0);
        m_link.setStopFlag(true);
    }
    // Runs whether the login worked or not.
    m_link.Set_Rts_For_Line();
    return accepted;
}

bool CuCommands::loginThroughDialog()
{
    // A login dialog, when set, does the whole login; otherwise a code dialog only supplies the
    // code. Cancelling it returns false with nothing sent.
    if (m_loginDialog)
        return m_loginDialog(m_link.currentCu());
    if (!m_codeDialog)
        return false;
    const std::optional<QString> typed = m_codeDialog(m_link.currentCu());
    if (!typed)
        return false;
    return loginWithDialogCode(*typed);
}

bool CuCommands::loginWithDialogCode(const QString &typed)
{
    const int cuNumber = m_link.currentCu();
    const QByteArray padded = loginPayload(typed).mid(1);
    const bool ok = Cu_Login(QString::fromLatin1(padded));
    // Only a level 'E' login stores the code and stops asking for it. 'L' and 'U' logins leave
    // m_askCode as it was.
    if (ok && m_level == 'E') {
        if (cuNumber < kCuCount) {
            m_cus[size_t(cuNumber)].savedCode = padded;
            m_cus[size_t(cuNumber)].codeNeeded = false;
        }
        m_savedCode = padded;
        m_askCode = false;
    }
    return ok;
}

bool CuCommands::Cu_Connect(const QString &installation, const QString &target, const QList<int> &installationCus)
{
    // Every call starts from a fresh failure record; the caller reads it when false is returned.
    m_failure = CuFailure{};
    m_installation = installation;
    const int current = m_link.currentCu();
    m_failure.installation = installation;
    m_failure.cu = current;
    m_failure.blockName = current < kCuCount ? m_cus[size_t(current)].name : QString();

    setLoginParity();
    m_link.clearAnswerReceived();
    m_link.setNoAnswerYet(true);

    // A direct line must open the system port. A modem connection must have a running call, and
    // failing to get one is reported as a refused login.
    if (!m_link.modemConnection()) {
        QString error;
        if (!m_link.openSystemPort(m_link.settings().Sys_Port, &error)) {
            m_failure.kind = CuFailure::Kind::PortError;
            m_failure.portError = error;
            return false;
        }
    } else if (!ensureCall()) {
        m_failure.kind = CuFailure::Kind::LoginRefused;
        return false;
    }

    clearSelection();
    // A target starting with '|' selects only the current CU. Any other target selects every
    // listed CU that is in range.
    if (target.startsWith(QLatin1Char('|'))) {
        if (current < kCuCount)
            m_cus[size_t(current)].selected = true;
    } else {
        for (int n : installationCus) {
            if (n >= 0 && n < kCuCount)
                m_cus[size_t(n)].selected = true;
        }
    }

    // Over a modem call the CU test of the windows cannot run (it needs the
    // port to itself): a CU not yet detected is asked once over the call.
    if (m_link.modemConnection() && m_callRunning && !detected(current) && current < kCuCount
        && exchange(QByteArray(1, char(0x01))) != 0)
        setDetected(current, true);
    if (!detected(current)) {
        m_failure.kind = CuFailure::Kind::NotDetected;
        return false;
    }
    // An unselected CU returns false with the failure kind still None.
    if (!m_cus[size_t(current)].selected)
        return false;

    bool accepted = false;
    if (m_askCode) {
        accepted = loginThroughDialog();
        if (!accepted && m_level != 'X') {
            // Cancelled before anything was sent.
        }
    } else {
        accepted = Cu_Login(QString::fromLatin1(m_savedCode));
    }
    // The BRX isolation setting is sent only after a level 'E' login.
    if (accepted && m_level == 'E')
        setBrxIsolation(m_link.settings().Isolate_BRX);
    if (!accepted) {
        m_link.setStopFlag(true);
        m_failure.kind = CuFailure::Kind::LoginRefused;
        // A lost line is reported as a port error rather than a refused login.
        if (m_link.lineLost()) {
            m_failure.kind = CuFailure::Kind::PortError;
            m_failure.portError = Link::lineLostText();
        }
    }
    m_link.Set_Rts_For_Line();
    if (!accepted)
        return false;

    // After the pause the header is read, and the answer flags and stop flag are cleared so the
    // next command starts clean.
    m_link.Pause_Ms(m_link.settings().connectPauseMs);
    Read_User_Header();
    m_link.clearAnswerReceived();
    m_link.setNoAnswerYet(true);
    m_link.setStopFlag(false);
    return true;
}

void CuCommands::Cu_Logout()
{
    const QByteArray payload = QByteArray(1, '=') + m_savedCode;
    const int current = m_link.currentCu();
    // For all CUs the logout is sent in mode 0. A single CU gets mode 1, and only when it was
    // detected or selected.
    if (current == kAllCus)
        exchange(payload, 0);
    else if (current < kCuCount && (m_cus[size_t(current)].detected || m_cus[size_t(current)].selected))
        exchange(payload, 1);
    setBrxIsolation(0);
    // Only a direct line closes its port and goes back to the parity from the settings; a modem
    // call stays up.
    if (!m_link.modemConnection()) {
        m_link.closeSystemPort();
        m_link.setSystemParityFromSettings();
    }
}

bool CuCommands::Pc_On_Off(int function, int cu)
{
    m_link.setSystemParityFromSettings();
    // Sends 'N', the function byte and the 5-byte incidence password.
    QByteArray payload;
    payload.append('N');
    payload.append(char(function));
    payload.append(m_incidencePassword.left(5));
    const uint8_t answer = exchange(payload, 1, cu, answerOf(ACK));
    if (answer == ACK)
        return true;
    // Without an ACK, true is still returned when the command was sent to all CUs: cu below zero
    // with the current CU set to kAllCus.
    return cu < 0 && m_link.currentCu() == kAllCus;
}

void CuCommands::setBrxIsolation(int value)
{
    // Calls Link directly, so m_lastResult keeps the previous command's result.
    m_link.Exchange(QByteArray(1, 'c') + char(value), 0, kAllCus);
    m_link.Pause_Ms(m_link.settings().isolationSleepMs);
}

// --- memory ------------------------------------------------------------------------

bool CuCommands::Mem_Read(int space, int address, int length, QByteArray *data)
{
    // The length must fit in one byte. An answer is taken only with exactly that many bytes: space
    // 1, address 0x7FE0, length 32 gives '7', 0x01, 0x7F, 0xE0, 0x20.
    if (length < 0 || length > 255)
        return false;
    QByteArray payload;
    payload.append('7');
    payload.append(char(space));
    payload.append(be16(address));
    payload.append(char(length));
    if (exchange(payload, 1, -1, answerOf('G', length)) != 'G')
        return false;
    if (data)
        *data = m_link.answerParams().left(length);
    return true;
}

bool CuCommands::Mem_Open_Page(int page)
{
    // Opening a page gets its own long answer timeout from the settings.
    m_link.selectLongTimeout(m_link.settings().longTimeoutOpenPageMs);
    return exchange(QByteArray(1, 'K') + char(page), 1, -1, answerOf(ACK)) == ACK;
}

bool CuCommands::Mem_Write(int address, const QByteArray &bytes)
{
    // The '8' and the two address bytes take 3 of kMaxPayload.
    if (bytes.isEmpty() || bytes.size() > kMaxPayload - 3)
        return false;
    QByteArray payload;
    payload.reserve(bytes.size() + 3);
    payload.append('8');
    payload.append(be16(address));
    payload.append(bytes);
    return exchange(payload, 1, -1, answerOf(ACK)) == ACK;
}

bool CuCommands::Mem_Close_Page(int page)
{
    m_link.selectLongTimeout(m_link.settings().longTimeoutClosePageMs);
    return exchange(QByteArray(1, '9') + char(page), 1, -1, answerOf(ACK)) == ACK;
}

bool CuCommands::Write_User_Record(int n, const QByteArray &record)
{
    // Users 0 to 1023, each a 32-byte record.
    if (n < 0 || n > 1023 || record.size() != 32)
        return false;
    const int page = userRecordPage(n);
    if (!Mem_Open_Page(page))
        return false;
    const bool written = Mem_Write(userRecordAddress(n), record);
    // The transaction is closed even after a failed write so that the CU
    // does not keep the page open.
    const bool closed = Mem_Close_Page(page);
    return written && closed;
}

bool CuCommands::readUserCounters(int *users, int *occupied)
{
    const bool ok = exchange(QByteArray(1, char(0x19)), 1, -1, answerOf(0x1A, 4)) == 0x1A;
    const QByteArray p = m_link.answerParams();
    if (users)
        *users = ok ? (uint8_t(p[0]) << 8 | uint8_t(p[1])) : 0;
    if (occupied)
        *occupied = ok ? (uint8_t(p[2]) << 8 | uint8_t(p[3])) : 8888;
    return ok;
}

bool CuCommands::Read_User_Header()
{
    m_header = UserHeader{};
    // Without the counters the header stays invalid and nothing else is read. After them true is
    // returned even if the reads below fail.
    if (!readUserCounters(&m_header.userCount, &m_header.occupiedCount))
        return false;
    m_header.valid = true;
    QByteArray record0;
    if (Mem_Read(1, 0, 32, &record0)) {
        m_header.codesRead = true;
        // Record 0 holds four 5-byte codes, at 0, 5, 10 and 15. A code counts as present when its
        // first byte is neither 0 nor 0xFF.
        for (int i = 0; i < 4; ++i) {
            m_header.codes[size_t(i)] = record0.mid(i * 5, 5);
            const auto first = uint8_t(record0[i * 5]);
            m_header.codePresent[size_t(i)] = first != 0 && first != 0xFF;
        }
    }
    const int digits = readCodeDigits();
    // When the digit count cannot be read, 6 is used.
    m_header.codeDigits = digits < 0 ? 6 : digits;
    QByteArray message;
    if (Mem_Read(1, 1023 * 32, 32, &message)) {
        m_header.displayMessage = message;
        m_header.displayRead = true;
    }
    return true;
}

QByteArray CuCommands::dateTimePayload(int year, int weekday, int month, int day, int hour, int minute)
{
    QByteArray payload;
    payload.append('P');
    // 15 July 2024, weekday 3, 09:05 gives 'P' 0x24 0x03 0x07 0x15 0x09 0x05 and a closing 0.
    for (int v : {year % 100, weekday, month, day, hour, minute})
        payload.append(bcd(v));
    payload.append(char(0));
    return payload;
}

bool CuCommands::Set_Bcd_Date_Time(int year, int weekday, int month, int day, int hour, int minute)
{
    return exchange(dateTimePayload(year, weekday, month, day, hour, minute), 1, -1, answerOf(ACK)) == ACK;
}

// --- other commands -------------------------------------------------------------------

bool CuCommands::eraseAllUsers()
{
    // Uses the close-page timeout, because erasing all users can take long to answer.
    m_link.selectLongTimeout(m_link.settings().longTimeoutClosePageMs);
    return exchange(QByteArray(1, char(0x1B)) + ':', 1, -1, answerOf(ACK)) == ACK;
}

int CuCommands::readCodeDigits()
{
    // Returns -1 when the CU gives no 0x1F with exactly one byte.
    if (exchange(QByteArray(1, char(0x1E)), 1, -1, answerOf(0x1F, 1)) != 0x1F)
        return -1;
    return uint8_t(m_link.answerParams()[0]);
}

uint8_t CuCommands::writeCodeDigits(int digits) { return exchange(QByteArray(1, '&') + char(digits)); }

bool CuCommands::testDecoderDevice(uint8_t high, uint8_t low)
{
    // An answer of ')' is taken as success.
    QByteArray payload("(p");
    payload.append(char(0x01));
    payload.append(char(high));
    payload.append(char(low));
    return exchange(payload) == ')';
}

QByteArray CuCommands::accessPointTestPayload(int accessPoint)
{
    QByteArray payload(1, '*');
    payload.append(char(accessPoint));
    payload.append(char(0x01));
    payload.append(char(0x01));
    return payload;
}

bool CuCommands::readAudioTiming(uint8_t *first, uint8_t *second)
{
    // Needs 'L' with exactly two bytes before either value is written out.
    if (exchange(QByteArray(1, ','), 1, -1, answerOf('L', 2)) != 'L')
        return false;
    if (first)
        *first = uint8_t(m_link.answerParams()[0]);
    if (second)
        *second = uint8_t(m_link.answerParams()[1]);
    return true;
}

uint8_t CuCommands::writeAudioTiming(uint8_t first, uint8_t second)
{
    return exchange(QByteArray(1, '-') + char(first) + char(second));
}

bool CuCommands::insertUser(const QByteArray &record)
{
    if (record.size() != 32)
        return false;
    // Adds a 32-byte record; success is an answer of 0x40.
    return exchange(QByteArray(1, '0') + record, 1, -1, answerOf(0x40)) == 0x40;
}

bool CuCommands::deleteUser(int position)
{
    return exchange(QByteArray(1, '1') + be16(position), 1, -1, answerOf('A')) == 'A';
}

bool CuCommands::readRamByte(int address, uint8_t *value)
{
    // Sends the address and 0x02, and expects 'C' with one byte.
    if (exchange(QByteArray(1, '3') + be16(address) + char(0x02), 1, -1, answerOf('C', 1)) != 'C')
        return false;
    if (value)
        *value = uint8_t(m_link.answerParams()[0]);
    return true;
}

// Only an answer of 'H' counts as a stored incidence being fetched.
bool CuCommands::fetchStoredIncidence() { return exchange(QByteArray(1, 'I')) == 'H'; }

bool CuCommands::restartCu() { return exchange(QByteArray(1, 'J'), 1, -1, answerOf(ACK)) == ACK; }

uint8_t CuCommands::clearStoredIncidences() { return exchange(QByteArray(1, 'O')); }

uint8_t CuCommands::setParameter(int number, const QByteArray &value)
{
    return exchange(QByteArray(1, 'S') + char(number) + value);
}

bool CuCommands::locateUser(int userNumber, uint8_t *zone, int *slot)
{
    // The answer is the zone byte, then the slot as two high-byte-first bytes: 01 00 2A gives zone
    // 1, slot 42.
    if (exchange(QByteArray(1, 'Y') + be16(userNumber), 1, -1, answerOf('Z', 3)) != 'Z')
        return false;
    const QByteArray p = m_link.answerParams();
    if (zone)
        *zone = uint8_t(p[0]);
    if (slot)
        *slot = uint8_t(p[1]) << 8 | uint8_t(p[2]);
    return true;
}

bool CuCommands::updateUser(int position, const QByteArray &record)
{
    if (record.size() != 32)
        return false;
    // Sends 'b', the position and the 32-byte record, and needs an ACK.
    return exchange(QByteArray(1, 'b') + be16(position) + record, 1, -1, answerOf(ACK)) == ACK;
}

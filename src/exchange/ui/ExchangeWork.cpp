/*
 * Runs a piece of exchange work under the wait cursor and turns each of four failure types it
 * catches into the text to show. An empty text means the work succeeded.
 */
#include "exchange/ui/ExchangeWork.h"

#include "exchange/ExchangeError.h"
#include "exchange/ExchangeTexts.h"
#include "platform/Spreadsheet.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"

#include <QApplication>

namespace ExchangeWork {

QString attempt(const std::function<void()> &work)
{
    // Restored in the destructor, so a normal return and a return from any catch both give the
    // cursor back.
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    } wait;
    try {
        work();
    } catch (const ExchangeError &e) {
        return e.text();
    } catch (const EngineError &e) {
        return e.text();
    } catch (const Spreadsheet::Error &e) {
        return ExchangeTexts::spreadsheetError(e);
    } catch (const StoreError &e) {
        return e.text();
    }
    return QString();
}

} // namespace ExchangeWork

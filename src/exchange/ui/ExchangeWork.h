#pragma once

#include <QString>

#include <functional>

// How the exchange windows run their work: under the hourglass cursor,
// restored however the work ends, with every failure it may raise (an
// import or export refused, a table the engine cannot read, a spreadsheet
// file, the installation file) turned into the text to show.
namespace ExchangeWork {

// Empty when `work` succeeded; else the text of its failure.
QString attempt(const std::function<void()> &work);

} // namespace ExchangeWork

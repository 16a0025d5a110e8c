// The daily hunt in the page: ?daily opens the day's briefing over the menu
// (?date=YYYY-MM-DD another day's), the same the window's --daily does. The
// game draws the button, the cards and the run itself; this only asks.
'use strict';

window.eightGroundsDaily = (() => {
  const params = new URLSearchParams(location.search);
  function start(mod) {
    if (params.has('daily')) mod.ccall('eg_daily', null, ['string'], [params.get('date') || '']);
  }
  return { start };
})();

// Kinds and room of the upgrade store, and the banner object it shares with
// the main menu.
#include "core/game.h"
#include "screens/adverts.h"
#include "store/panel.h"
#include "store/stock.h"
#include "store/store.h"

namespace eg {

void registerStore(Registry& reg) {
  registerAds(reg);

  reg.kind<AmmoUp>("ammo_up").sprite("spr_ammo_up");
  reg.kind<ReloadUp>("reloadup").sprite("spr_reloadup");
  reg.kind<BuySet>("buy_set").sprite("spr_buy_set");
  reg.kind<BuyPhao>("buy_phao").sprite("spr_buy_phao");
  reg.kind<NotEnoughMoney>("notenoughmoney").sprite("spr_notenoughmoney").depth(-10);

  reg.kind<AmmoShow>("ammoshow").sprite("spr_ammoshow");
  reg.kind<ReloadShow>("reloadshow").sprite("spr_reloadshow");
  reg.kind<SetShow>("setshow").sprite("spr_setshow");
  reg.kind<PhaohoaShow>("phahoashow").sprite("spr_phahoashow");

  // The store panel is registered but stands on no screen: loading its
  // magazine from "ammo" would leave a fresh player with a magazine of a
  // million rounds that the magazine upgrade then refuses, and the power it
  // sells is reset at the start of every hunt.
  reg.kind<StorePanel>("rpginstore").sprite("spr_rpginstore");
  reg.kind<PowerUpButton>("pwrupbut").sprite("spr_pwrupbut");
  reg.kind<HealthUpButton>("hpupbut").sprite("spr_hpupbut");
  reg.kind<AmmoButton>("ammobut").sprite("spr_ammobut");

  // Three rows, each button with what it buys beside it: magazine, reload,
  // then the two strikes side by side. The top middle stays clear for the
  // banner, the top-left corner for the gold counter and the bottom middle
  // for the notice.
  RoomDef& store = reg.room("room_store");
  store.background = "spr_store_bg";
  store.placements = {
      {"ads", 0, 0},          {"coindraw", 0, 0},
      {"ammo_up", 190, 160},  {"ammoshow", 440, 130},
      {"reloadup", 190, 300}, {"reloadshow", 440, 270},
      {"buy_set", 190, 460},  {"setshow", 290, 400},
      {"buy_phao", 640, 460}, {"phahoashow", 740, 400},
      {"back", 120, 585},
  };
}

}  // namespace eg

# Build-time settings of the game. Override any of them on the cmake command
# line, e.g. -DEG_ANDROID_PACKAGE=com.example.game.
set(EG_AD_INIT_UNIT "ca-app-pub-0000000000000000~0000000000" CACHE STRING "Advertising unit id for initialisation")
set(EG_AD_BANNER_UNIT "ca-app-pub-0000000000000000/0000000000" CACHE STRING "Advertising unit id of the banner")
set(EG_IOS_STORE_ADDRESS "https://apps.apple.com" CACHE STRING "Scheme and host of the iOS app store")
set(EG_IOS_STORE_ID "0000000000" CACHE STRING "The game's store id on iOS")
set(EG_ANDROID_STORE_ADDRESS "https://play.google.com" CACHE STRING "Scheme and host of the Android app store")
set(EG_ANDROID_PACKAGE "com.eightgrounds.hunt" CACHE STRING "The game's package id on Android")
set(EG_DEVELOPER_NAME "Eight+Grounds+Studio" CACHE STRING "The maker's developer name on the Android store")

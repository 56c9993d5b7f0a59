object SplashScreen: TSplashScreen
  Left = 200
  Top = 150
  Caption = 'About'
  ClientHeight = 210
  ClientWidth = 380
  PixelsPerInch = 96
  TextHeight = 13
end

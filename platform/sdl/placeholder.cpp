namespace lumivara {}

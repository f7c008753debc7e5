// Loads Orvelline.ini into the two settings, or writes it with the defaults.

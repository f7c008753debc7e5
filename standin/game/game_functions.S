# The game functions whose 5-byte calls the plug-in redirects.

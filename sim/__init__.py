"""Controller simulator: the robot controller's command server, SSH/SFTP/SCP and FTP services
and a control port for tests, all on loopback ports over a sandbox file tree."""

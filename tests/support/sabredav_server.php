<?php
/*
 * A CalDAV server on Debian's SabreDAV (php-sabre-dav), for the tests: principals, calendars and users in
 * one SQLite database, digest authentication, a calendar home per user (/calendars/USER/).
 *
 *   php sabredav_server.php DATABASE USER:A1 ...          makes the database and its users, where A1 is
 *                                                          md5(USER:Ilvane:PASSWORD), then ends
 *   ILVANE_SABRE_DB=DATABASE php -S 127.0.0.1:PORT sabredav_server.php          serves it
 *
 * With ILVANE_SABRE_AUTH=basic it asks for Basic authentication instead, checked against the same users,
 * as Baïkal lets its administrator choose.
 *
 * Debian's SabreDAV is the 1.8 series: it has no sync-collection report, so clients learn of changes
 * from the calendar's getctag and a listing, as with the SabreDAV servers of that age. /.well-known/caldav
 * redirects to the root, as the web server in front of Nextcloud or Baïkal is set to do.
 */

const REALM = 'Ilvane';

function openDatabase($path) {
    $pdo = new PDO('sqlite:' . $path);
    $pdo->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    return $pdo;
}

// SabreDAV's own SQLite schema (its examples/sql/sqlite.*.sql).
function makeTables($pdo) {
    $pdo->exec(<<<'SQL'
CREATE TABLE principals (id INTEGER PRIMARY KEY ASC, uri TEXT, email TEXT, displayname TEXT, vcardurl TEXT,
                         UNIQUE(uri));
CREATE TABLE groupmembers (id INTEGER PRIMARY KEY ASC, principal_id INTEGER, member_id INTEGER,
                           UNIQUE(principal_id, member_id));
CREATE TABLE users (id integer primary key asc, username TEXT, digesta1 TEXT, UNIQUE(username));
CREATE TABLE calendars (id integer primary key asc, principaluri text, displayname text, uri text,
                        ctag integer, description text, calendarorder integer, calendarcolor text,
                        timezone text, components text, transparent bool);
CREATE TABLE calendarobjects (id integer primary key asc, calendardata blob, uri text, calendarid integer,
                              lastmodified integer, etag text, size integer, componenttype text,
                              firstoccurence integer, lastoccurence integer);
SQL);
}

function addUser($pdo, $name, $a1) {
    $pdo->prepare('INSERT INTO users (username, digesta1) VALUES (?, ?)')->execute([$name, $a1]);
    $principal = $pdo->prepare('INSERT INTO principals (uri, email, displayname) VALUES (?, ?, ?)');
    $principal->execute(['principals/' . $name, $name . '@localhost', $name]);
    $principal->execute(['principals/' . $name . '/calendar-proxy-read', null, null]);
    $principal->execute(['principals/' . $name . '/calendar-proxy-write', null, null]);
}

if (PHP_SAPI === 'cli') {
    if ($argc < 2) {
        fwrite(STDERR, "usage: php sabredav_server.php DATABASE USER:A1 ...\n");
        exit(2);
    }
    $pdo = openDatabase($argv[1]);
    makeTables($pdo);
    foreach (array_slice($argv, 2) as $user) {
        [$name, $a1] = explode(':', $user, 2);
        addUser($pdo, $name, $a1);
    }
    exit(0);
}

// SabreDAV 1.8 predates PHP 8: its deprecations would be written into the answers.
error_reporting(E_ALL & ~E_DEPRECATED & ~E_STRICT);
ini_set('display_errors', '0');
ini_set('log_errors', '1');
date_default_timezone_set('UTC');

$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if (rtrim($path, '/') === '/.well-known/caldav') {
    header('Location: /', true, 301);
    return true;
}

require_once 'Sabre/autoload.php';

$pdo = openDatabase(getenv('ILVANE_SABRE_DB'));
// Requests run one after the other, but a test's other process may hold the file for a moment.
$pdo->setAttribute(PDO::ATTR_TIMEOUT, 10);

// The users of the digest's table, their password checked against its A1.
class BasicUsers extends Sabre\DAV\Auth\Backend\AbstractBasic {
    private $pdo;

    public function __construct($pdo) {
        $this->pdo = $pdo;
    }

    protected function validateUserPass($username, $password) {
        $stmt = $this->pdo->prepare('SELECT digesta1 FROM users WHERE username = ?');
        $stmt->execute([$username]);
        $a1 = $stmt->fetchColumn();
        return $a1 !== false && hash_equals($a1, md5($username . ':' . REALM . ':' . $password));
    }
}

$principals = new Sabre\DAVACL\PrincipalBackend\PDO($pdo);
$calendars = new Sabre\CalDAV\Backend\PDO($pdo);
$server = new Sabre\DAV\Server([
    new Sabre\CalDAV\Principal\Collection($principals),
    new Sabre\CalDAV\CalendarRootNode($principals, $calendars),
]);
$server->setBaseUri('/');
$users = getenv('ILVANE_SABRE_AUTH') === 'basic' ? new BasicUsers($pdo) : new Sabre\DAV\Auth\Backend\PDO($pdo);
$server->addPlugin(new Sabre\DAV\Auth\Plugin($users, REALM));
$server->addPlugin(new Sabre\DAVACL\Plugin());
$server->addPlugin(new Sabre\CalDAV\Plugin());
$server->exec();
return true;

-- Cash desks and banks; a user whose CB is not 1 sees only those listed for him in CC.
SELECT A.*
FROM CAISSES A
WHERE ((CAST(:CB AS INTEGER)=1) OR (A.CODE IN (SELECT C.CAISSE FROM CC C WHERE C.UID=:CODE)))
ORDER BY A.LIBELLE

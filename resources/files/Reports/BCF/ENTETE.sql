/* L'en-tête du document imprimé, son client et ses conditions de paiement */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.DATELIMITE, C.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS TIERS_IDS
FROM BCF H
LEFT JOIN CLIENTS C ON (C.CODE = H.FOURNISSEUR)
WHERE H.CODE = :CODE
